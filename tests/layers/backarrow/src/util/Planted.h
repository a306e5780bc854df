#pragma once

#include "net/Transport.h"
