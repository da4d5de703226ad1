// Windows headers for platform code, set up once for the whole library.
#pragma once
#include "core/detail/WinApi.h"
