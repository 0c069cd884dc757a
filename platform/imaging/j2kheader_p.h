// What OpenJPEG will hold for a JPEG 2000 picture, read from its headers before OpenJPEG sees them.
// OpenJPEG sets up every tile, precinct and code-block of the picture, a few hundred bytes to
// kilobytes each, as it reads the headers and the tiles: a file of a few hundred bytes can claim
// millions of them, and with them gigabytes for a picture of a few megabytes. Private to the kit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct J2kHeader {
    uint32_t width = 0, height = 0;         // the image area
    struct Component {
        uint32_t dx = 1, dy = 1;            // subsampling
    };
    std::vector<Component> components;
    uint64_t tiles = 0;
    uint32_t tileWidth = 0, tileHeight = 0;
    int levels = 0;                         // the most decomposition levels of any tile
    int blockWidthLog = 15, blockHeightLog = 15;  // the smallest code-block sides (log2) of any tile,
                                                  // where small precincts make them smaller
    bool componentTransform = false;        // a COD asks for the transform of the first three
    uint64_t codestreamBytes = 0;           // OpenJPEG copies a tile's data before it decodes it
    uint64_t headerBoxBytes = 0;            // the JP2 header box, which OpenJPEG reads whole

    // Reads the header of a JP2 file (jp2 true) or a bare code stream: SIZ, the COD and COC of the
    // main header and of every tile-part. False for anything it cannot follow.
    bool Read(const uint8_t *data, size_t size, bool jp2);

    // Four bytes for every sample of the first `decoded` components, as OpenJPEG decodes them.
    uint64_t SampleBytes(uint32_t decoded) const;
    // OpenJPEG's records of the tiles, precincts and code-blocks, estimated from above.
    uint64_t BookkeepingBytes() const;
};
