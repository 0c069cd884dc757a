// One decoder on the fuzzer's bytes, then what the viewer does next with a small decoded picture.
#pragma once

#include "fuzzkitlimit.h"
#include "platform/imaging/cxfile.h"

#include <cstddef>
#include <cstdint>

template <class T>
void fuzzDecode(const uint8_t *data, size_t size, T &&img)
{
    CxFile file(data, size);
    // Small pictures only: resampling a huge one would measure the fuzzer's patience.
    if (img.Decode(&file) && img.IsValid() && uint64_t(img.GetWidth()) * img.GetHeight() <= 128 * 128) {
        img.Resample(long(img.GetWidth() / 2 + 1), long(img.GetHeight() / 3 + 1), 2);
        img.RotateRight();
        img.IncreaseBpp(24);
        img.MakeBitmap();
    }
}
