#pragma once

#include "platform/PixelTarget.h"

// What text and pictures that the engine cannot blit itself are drawn into, in place of a
// system device context.
using DeviceContext = platform::PixelTarget;
using HDC = DeviceContext*;
