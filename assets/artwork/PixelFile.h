#pragma once

#include <QByteArray>
#include <QImage>
#include <QtEndian>

#include <array>
#include <cstring>

namespace dt::art {

// The form in which the program embeds a picture: its pixels as they lie in
// memory, after a 16-byte header ("DTPX", then width, height and QImage
// format as 32-bit little-endian numbers).  Drawing the window then costs a
// copy instead of a PNG decode; the resource compiler compresses the bytes.
// Written and read on the machine that builds the program, so the pixels
// keep that machine's byte order.
inline constexpr char kPixelFileMagic[4] = {'D', 'T', 'P', 'X'};
inline constexpr qsizetype kPixelFileHeader = 16;

inline QByteArray toPixelFile(const QImage& picture)
{
    const QImage image =
        picture.convertToFormat(picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    const qsizetype rowBytes = qsizetype(image.width()) * 4;
    QByteArray bytes(kPixelFileHeader + rowBytes * image.height(), Qt::Uninitialized);
    char* out = bytes.data();
    std::memcpy(out, kPixelFileMagic, 4);
    const std::array<quint32, 3> numbers = {quint32(image.width()), quint32(image.height()), quint32(image.format())};
    for (size_t i = 0; i < numbers.size(); ++i)
        qToLittleEndian(numbers[i], out + 4 + 4 * i);
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(out + kPixelFileHeader + rowBytes * y, image.constScanLine(y), size_t(rowBytes));
    return bytes;
}

// A null image when the bytes are not a whole pixel file.
inline QImage fromPixelFile(const QByteArray& bytes)
{
    if (bytes.size() < kPixelFileHeader || std::memcmp(bytes.constData(), kPixelFileMagic, 4) != 0)
        return {};
    const char* in = bytes.constData();
    const quint32 width = qFromLittleEndian<quint32>(in + 4);
    const quint32 height = qFromLittleEndian<quint32>(in + 8);
    const auto format = static_cast<QImage::Format>(qFromLittleEndian<quint32>(in + 12));
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied)
        return {};
    const qsizetype rowBytes = qsizetype(width) * 4;
    if (width == 0 || height == 0 || width > 1 << 15 || height > 1 << 15
        || bytes.size() != kPixelFileHeader + rowBytes * qsizetype(height))
        return {};
    const auto* pixels = reinterpret_cast<const uchar*>(in + kPixelFileHeader);
    return QImage(pixels, int(width), int(height), rowBytes, format).copy();
}

} // namespace dt::art
