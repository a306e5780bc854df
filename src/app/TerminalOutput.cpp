#include "app/TerminalOutput.h"

#include "util/Printable.h"

#include <iostream>
#include <streambuf>
#include <string>

namespace torvane::app {

namespace {

// Passes everything written to it on to another buffer, control bytes escaped. It keeps no
// buffer of its own, so output goes out in the order and at the flushes the program gives.
class EscapingBuffer : public std::streambuf {
public:
    explicit EscapingBuffer(std::streambuf* target) : target_(target) {}

protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return traits_type::not_eof(c);
        const char byte = traits_type::to_char_type(c);
        return pass(&byte, 1) ? c : traits_type::eof();
    }
    std::streamsize xsputn(const char* bytes, std::streamsize count) override {
        return pass(bytes, count) ? count : 0;
    }
    int sync() override { return target_->pubsync(); }

private:
    bool pass(const char* bytes, std::streamsize count) {
        const std::string shown =
            printable(std::string_view(bytes, static_cast<size_t>(count)), "\n\t");
        return target_->sputn(shown.data(), static_cast<std::streamsize>(shown.size())) ==
               static_cast<std::streamsize>(shown.size());
    }

    std::streambuf* target_;
};

std::streambuf* rawOutput = nullptr;

} // namespace

std::streambuf* unfilteredStandardOutput() {
    return rawOutput ? rawOutput : std::cout.rdbuf();
}

void escapeControlBytesOnOutput() {
    rawOutput = std::cout.rdbuf();
    // The buffers live as long as the streams, which are flushed at the very end of the program,
    // after every object with a destructor is gone: they are never destroyed.
    std::cout.rdbuf(new EscapingBuffer(std::cout.rdbuf()));
    std::cerr.rdbuf(new EscapingBuffer(std::cerr.rdbuf()));
}

} // namespace torvane::app
