/*
 * Composes the report on one site's submission run as text or HTML lines and saves it. savetext
 * and savehtm differ in the line builder, the extension and the confirmation they pass to
 * writeReport, which settles the path and writes. In automatic mode the path comes from the site
 * title through automaticReportPath and nothing is shown; in manual mode the caller's file is used
 * and the host confirms. joinReportLines also serves the ranking report, so a change to the line
 * ends affects both.
 */
#include "reports/SubmissionReport.h"

#include "host/Host.h"
#include "reports/ReportLayout.h"
#include "util/FileIo.h"
#include "util/HtmlText.h"
#include "util/Printable.h"

namespace torvane {

namespace {

std::string count(size_t number) {
    return std::to_string(number);
}

// The label goes in as it stands and must be valid HTML already; the value is escaped because it
// comes from the run's data.
std::string runRow(std::string_view label, std::string_view value) {
    return std::string(R"(<tr> <td bgcolor="#400080"><em><font face="Arial" color="#FFFFFF">)")
        .append(label)
        .append(R"(</font></em></td> <td bgcolor="#400080"><font face="Arial" color="#FFFF80">)")
        .append(htmlEscaped(value))
        .append("</font></td> </tr>");
}

// The counterpart of runRow for the site data, with the label upright instead of in italics. Here
// too the label is raw and the value escaped.
std::string siteRow(std::string_view label, std::string_view value, bool closeLabelCell = true) {
    // The title row has always lacked the closing tag of its label cell; browsers cope.
    const std::string_view middle =
        closeLabelCell ? R"(</font></td> <td bgcolor="#400080"><font color="#FFFF80" face="Arial">)"
                       : R"(</font><td bgcolor="#400080"><font color="#FFFF80" face="Arial">)";
    return std::string(R"(<tr> <td bgcolor="#400080"><font face="Arial" color="#FFFFFF">)")
        .append(label)
        .append(middle)
        .append(htmlEscaped(value))
        .append("</font></td> </tr>");
}

// Characters that would make the title a path, or that no file name of the systems the reports
// folder is shared with can hold.
bool unusableInFileName(unsigned char c) {
    // The unsigned type matters: a UTF-8 byte such as 0xC3 is 195 here and passes, while as a
    // signed char it would be negative, fall below 0x20 and rule out every accented title.
    return c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':';
}

void writeReport(const ReportContext& context, ReportMode mode,
                 const std::filesystem::path& chosenFile, std::string_view extension,
                 const std::vector<std::string>& lines, const std::string& confirmation) {
    std::filesystem::path file;
    if (mode == ReportMode::Automatic) {
        // The path is settled before the folder is made, so a refused title throws without leaving
        // anything on disk. chosenFile is ignored in this mode.
        file = automaticReportPath(context.baseDir, context.site.title, extension);
        // A folder that already exists is no error, so later reports pass through here unchanged.
        std::filesystem::create_directories(file.parent_path());
    } else {
        // Manual mode has no fallback name: an empty path is an error of the caller and stops the
        // save before anything is written.
        if (chosenFile.empty())
            throw std::invalid_argument("No file was chosen for the report");
        file = chosenFile;
    }
    if (mode == ReportMode::Manual)
        writeChosenFile(file, joinReportLines(lines));
    else
        writeFileAtomic(file, joinReportLines(lines));
    // This comes after the write, so a failed save throws without a confirmation.
    if (mode == ReportMode::Manual)
        context.host.showMessage(confirmation);
}

// The date is read when the report is saved, while the start and completion times are those
// recorded in the run.
SubmissionReportValues valuesOf(const ReportContext& context) {
    return SubmissionReportValues{context.settings.goldName, context.settings.goldUrl,
                                  context.host.shortDate(context.host.now()), context.run,
                                  context.site};
}

} // namespace

std::string keywordsLine(const SiteRecord& site) {
    std::string line;
    for (size_t i = 0; i < site.keys.size(); ++i) {
        // The space goes before each keyword but the first, so none trails: "red" and "blue" give
        // "red blue", and no keywords give an empty line. An empty keyword in the middle still
        // adds its space, which leaves two in a row.
        if (i > 0)
            line += ' ';
        line += site.keys[i];
    }
    return line;
}

std::vector<std::string> submissionReportText(const SubmissionReportValues& values) {
    const SubmissionRun& run = values.run;
    const SiteRecord& site = values.site;
    // The success and failure counts appear twice, in the summary and in the list headings, and
    // both places ask the run, so they agree.
    std::vector<std::string> lines = {
        doubleRule(),
        values.reportName + " Submission Report",
        doubleRule(),
        labelled("Date", values.date),
        labelled("Submission Started", run.startTime),
        labelled("Submission Completed", run.completionTime),
        labelled("Engine Total", count(run.engineTotal())),
        labelled("Success Count", count(run.successCount())),
        labelled("Faliure Count", count(run.failureCount())),
        doubleRule(),
        labelled("Web Page", site.url),
        labelled("Title", site.title),
        labelled("Category", site.category),
        labelled("Description", site.descriptionLine()),
        labelled("Keywords", keywordsLine(site)),
        doubleRule(),
        "",
        "",
        singleRule(),
        count(run.successCount()) + " Successful Submissions...",
        singleRule(),
        "",
    };
    // Entries go in unchanged, one line each. With an empty list, the blank line that ends the
    // heading block is followed directly by the blank line that starts the next one.
    lines.insert(lines.end(), run.successList.begin(), run.successList.end());
    lines.insert(lines.end(), {
                                  "",
                                  singleRule(),
                                  "*Many directories and engines take weeks to add your "
                                  "submission.",
                                  "*Many directories have limited capacity and may be full.",
                                  doubleRule(),
                                  "",
                                  "",
                                  singleRule(),
                                  count(run.failureCount()) + " Unsuccessful Submissions...",
                                  singleRule(),
                                  "",
                              });
    // The same arrangement as for the successes: the blocks before and after supply the blank
    // lines around the entries.
    lines.insert(lines.end(), run.failureList.begin(), run.failureList.end());
    lines.insert(lines.end(), {
                                  "",
                                  singleRule(),
                                  "Submission failures can be the result of many variables,",
                                  "including a down site, heavy traffic, poor connections,",
                                  "sites being moved, etc.",
                                  doubleRule(),
                              });
    return lines;
}

std::vector<std::string> submissionReportHtml(const SubmissionReportValues& values) {
    const SubmissionRun& run = values.run;
    const SiteRecord& site = values.site;
    // Escaped once for all their uses: the name in the page title, the heading and the foot, the
    // address in the link and its text.
    const std::string name = htmlEscaped(values.reportName);
    const std::string url = htmlEscaped(values.reportUrl);
    // Opens a row with a single cell across both columns and leaves row, cell and font open.
    // Whatever follows has to close all three, or the next row ends up inside this one.
    const std::string entryStart =
        R"(<tr> <td bgcolor="#400080" colspan="2"><font face="Arial" color="#FFFFFF">)";
    // The same for the headings inside the table, in yellow on black; the text after it must close
    // font, cell and row as well.
    const std::string headingStart =
        R"(<tr> <td colspan="2" bgcolor="#000000"><font face="Arial" color="#FFFF00">)";

    // Most rows are complete entries, but the last heading is split: headingStart stands alone and
    // the entry with the count finishes it, so the two must stay together. The description comes
    // before the category here, the other way round from the text report.
    std::vector<std::string> lines = {
        "<html> <head> <title>" + name +
            R"( Submission Report</title></head> <body bgcolor="#FFFDF2"> <div align="center"> <hr>)",
        R"(<p align="center"><big><em><strong><big><big><big><font color="#0000FF" face="Arial">- </font><font color="#FF0000" face="Arial">)",
        name +
            R"(</font><font color="#0000FF" face="Arial"> -</big></big></big></strong></em></big><br>)",
        R"(</font><font color="#400080" face="Arial"><strong>s&nbsp; u&nbsp; b&nbsp; m&nbsp; i&nbsp;)",
        R"(s&nbsp; s&nbsp; i &nbsp; o&nbsp; n&nbsp;&nbsp;&nbsp;&nbsp;&nbsp; r&nbsp;e&nbsp; p&nbsp; o&nbsp; r&nbsp; t</strong></font></p> <hr> <div align="center"><center>)",
        R"(<table border="4" width="450" bordercolor="#000080" bordercolorlight="#0000FF" bordercolordark="#000080" cellspacing="0">)",
        headingStart +
            R"(c u r r e n t&nbsp;&nbsp;&nbsp; s u b m i s s i o n . . .</font></td> </tr>)",
        runRow("Date:", values.date),
        runRow("Submission Started:", run.startTime),
        runRow("Submission Completed:", run.completionTime),
        runRow("Engine Total:", count(run.engineTotal())),
        runRow("Success Count:", count(run.successCount())),
        runRow("Faliure Count:", count(run.failureCount())),
        headingStart + R"(s i t e&nbsp;&nbsp;&nbsp; d a t a . . .</font></td> </tr>)",
        siteRow("Web Page:", site.url),
        siteRow("Title:", site.title, false),
        siteRow("Description:", site.descriptionLine()),
        siteRow("Category:", site.category),
        siteRow("Keywords:", keywordsLine(site)),
        headingStart,
        count(run.successCount()) +
            R"(     s u c c e s s f u l&nbsp;&nbsp;&nbsp; s u b m i s s i o n s . . . </font></td> </tr>)",
    };
    // Entries are escaped because they are shown as text, and markup characters in one could break
    // the table. The row's opening and its text are two lines here and one line in the failure
    // loop; the table has the same structure either way.
    for (const std::string& entry : run.successList) {
        lines.push_back(entryStart);
        lines.push_back(htmlEscaped(entry) + "</font></td> </tr>");
    }
    lines.push_back(
        R"(<tr> <td bgcolor="#400080" colspan="2"><small><small><font face="Arial" color="#FF0000">*Many directories and engines take weeks to add your submission.<br>)");
    lines.push_back(
        R"(*Many directories have limited capacity and may be full.</font></small></small></td> </tr>)");
    // An empty row across both columns separates the successes and their notes from the failures.
    lines.push_back(R"(<tr> <td colspan="2" bgcolor="#400080">&nbsp;</td> </tr>)");
    lines.push_back(
        headingStart + count(run.failureCount()) +
        R"(     f a i l e d&nbsp;&nbsp;&nbsp; s u b m i s s i o n s . . .</font></td> </tr>)");
    for (const std::string& entry : run.failureList)
        lines.push_back(entryStart + htmlEscaped(entry) + "</font></td> </tr>");
    lines.push_back(
        R"(<tr> <td colspan="2" bgcolor="#400080"><font face="Arial" color="#FF0000"><small><small>Submission failures can be the result of many variables, )");
    lines.push_back(
        R"(including a down site, heavy traffic, poor connections, sites being moved, etc.</small></small></font></td> </tr>)");
    lines.push_back(
        R"(</table> </center></div></div> <hr> <p align="center"><small><font face="Arial"><small>Report Generated by </small><em><font color="#FF0000"><strong>)" +
        name + R"(</strong></font></em> - <a)");
    // Completes the link tag begun at the end of the entry before; the line end added on joining
    // separates the tag's name from href.
    lines.push_back("href=\"" + url + R"("><font color="#0000FF">)" + url +
                    R"(</font></a></p> <hr> </body> </html>)");
    return lines;
}

std::string joinReportLines(const std::vector<std::string>& lines) {
    std::string out;
    // The last line gets its line end too: "a" and "b" give "a\r\nb\r\n", and an empty list gives
    // an empty string.
    for (const std::string& line : lines)
        out.append(line).append("\r\n");
    return out;
}

std::filesystem::path automaticReportPath(const std::filesystem::path& baseDir,
                                          std::string_view title, std::string_view extension) {
    // An empty title still names one file inside `reports` (".txt"), so it is kept.
    bool usable = title != "." && title != "..";
    // One unusable byte is enough, since usable can only go from true to false. "." and ".." are
    // tested separately above because their characters are allowed here.
    for (const unsigned char c : title)
        usable = usable && !unusableInFileName(c);
    const std::filesystem::path folder = baseDir / "reports";
    // The extension brings its own dot and is appended as text. Replacing the extension through
    // the path class would turn "Site v1.2" into "Site v1.txt" instead of "Site v1.2.txt". Two
    // sites with the same title get the same path.
    const std::string fileName = std::string(title) + std::string(extension);
    // Joining paths would split a name that held a separator and drop the folder for an absolute
    // one; the comparisons that follow catch both.
    const std::filesystem::path file = folder / fileName;
    // With the characters above refused the name cannot climb out; this keeps it that way.
    usable = usable && file.parent_path() == folder && file.filename() == fileName &&
             file.lexically_normal().parent_path() == folder.lexically_normal();
    // A refused title may contain the very control characters that ruled it out, so it goes
    // through printable before it becomes part of the message.
    if (!usable)
        throw ReportTitleError("Cannot write the report: the site title \"" + printable(title) +
                               "\" cannot be used as a file name in the reports folder");
    return file;
}

void savetext(const ReportContext& context, ReportMode mode,
              const std::filesystem::path& chosenFile) {
    // The extension counts in automatic mode alone; a file chosen by the user keeps the name it
    // was given.
    writeReport(context, mode, chosenFile, ".txt", submissionReportText(valuesOf(context)),
                "Your Text report has been saved");
}

void savehtm(const ReportContext& context, ReportMode mode,
             const std::filesystem::path& chosenFile) {
    // The lines are composed before writeReport is entered, so the automatic title check comes
    // after composing but still before any write.
    writeReport(context, mode, chosenFile, ".htm", submissionReportHtml(valuesOf(context)),
                "Your HTML report has been saved");
}

} // namespace torvane
