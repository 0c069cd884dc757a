// Exiv2's memory source under the file's own path: Exiv2 reads the bytes the viewer has read, while
// its type checks that look at the name (TGA) and its error texts see the file as before.
#pragma once

#include <exiv2/exiv2.hpp>

#include <string>

class NamedMemIo : public Exiv2::MemIo
{
public:
    NamedMemIo(const Exiv2::byte *data, long size, std::string path)
        : Exiv2::MemIo(data, size), m_Path(std::move(path))
    {
    }
    std::string path() const override { return m_Path; }

private:
    std::string m_Path;
};
