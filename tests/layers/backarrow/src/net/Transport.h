#pragma once

#include "util/Planted.h"
