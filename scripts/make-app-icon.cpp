// Draws the demo's application icon and writes it as files:
//
//   zembra-demo.ico          32 px 2 colours, 32 px 16 colours, 16 px 16 colours, each
//                            a classic bitmap entry with its AND mask
//   zembra-demo-<N>.png      N = 16, 32, 48, 256; true colour with alpha, for the
//                            freedesktop hicolor theme and the window icon
//
// The picture is a white window leaning to the right, with a cyan title strip and a
// grey shadow behind it. Only the standard library is used, so the tool builds anywhere
// the project does; the output is the same bytes on every run.
//
// Usage: make-app-icon <output folder>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// ---- The picture ------------------------------------------------------------------

enum class Ink { None, Shadow, Outline, Title, Body };

// A parallelogram with horizontal top and bottom edges; the left edge runs from
// (topLeft, top) to (topLeft - lean, bottom).
struct Slanted {
    double top, bottom, topLeft, width, lean;

    double leftAt(double y) const { return topLeft - lean * (y - top) / (bottom - top); }
    bool contains(double x, double y) const
    {
        const double left = leftAt(y);
        return y >= top && y < bottom && x >= left && x < left + width;
    }
    Slanted shifted(double dx, double dy) const
    {
        return {top + dy, bottom + dy, topLeft + dx, width, lean};
    }
};

// Laid out on a 32 unit grid, whole units where it matters so the 32 px images land on
// pixel edges and the 16 px ones on every other one.
constexpr Slanted kWindow{4, 24, 10, 20, 6};
constexpr double kShadowOffset = 2;
constexpr double kTitleHeight = 6; // outline included

// What covers the point (x, y), both in units. The outline is measured across a row
// (horizontally) on the sloping sides, so each row gets the same width of it, which
// keeps the small bitmaps free of doubled steps.
Ink inkAt(double x, double y, double outline)
{
    if (kWindow.contains(x, y)) {
        const double left = kWindow.leftAt(y);
        if (y < kWindow.top + outline || y >= kWindow.bottom - outline ||
            x < left + outline || x >= left + kWindow.width - outline)
            return Ink::Outline;
        if (y < kWindow.top + kTitleHeight)
            return Ink::Title;
        return Ink::Body;
    }
    if (kWindow.shifted(kShadowOffset, kShadowOffset).contains(x, y))
        return Ink::Shadow;
    return Ink::None;
}

struct Rgba {
    std::uint8_t r, g, b, a;
};

Rgba trueColour(Ink ink)
{
    switch (ink) {
    case Ink::None: return {0, 0, 0, 0};
    case Ink::Shadow: return {0x80, 0x80, 0x80, 0xff};
    case Ink::Outline: return {0, 0, 0, 0xff};
    case Ink::Title: return {0, 0xff, 0xff, 0xff};
    case Ink::Body: return {0xff, 0xff, 0xff, 0xff};
    }
    return {0, 0, 0, 0};
}

// The outline is one unit at 32 px, never thinner than a pixel, and a little finer
// than one unit at large sizes where a full one looks heavy.
double outlineUnits(int size)
{
    const double pixel = 32.0 / size;
    return std::max(pixel, std::min(1.0, 0.75 + 0.25 * pixel));
}

// One sample per pixel, at its centre: hard edges for the palette images.
std::vector<Ink> sampleInks(int size)
{
    const double unitsPerPixel = 32.0 / size;
    const double outline = outlineUnits(size);
    std::vector<Ink> inks(std::size_t(size) * size);
    for (int row = 0; row < size; ++row)
        for (int column = 0; column < size; ++column)
            inks[std::size_t(row) * size + column] =
                inkAt((column + 0.5) * unitsPerPixel, (row + 0.5) * unitsPerPixel, outline);
    return inks;
}

// Many samples per pixel, averaged with alpha weighting: smooth edges for the PNGs.
std::vector<Rgba> renderSmooth(int size)
{
    constexpr int kGrid = 8;
    const double unitsPerPixel = 32.0 / size;
    const double outline = outlineUnits(size);
    std::vector<Rgba> pixels(std::size_t(size) * size);
    for (int row = 0; row < size; ++row) {
        for (int column = 0; column < size; ++column) {
            double r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < kGrid; ++sy) {
                for (int sx = 0; sx < kGrid; ++sx) {
                    const double x = (column + (sx + 0.5) / kGrid) * unitsPerPixel;
                    const double y = (row + (sy + 0.5) / kGrid) * unitsPerPixel;
                    const Rgba c = trueColour(inkAt(x, y, outline));
                    const double weight = c.a / 255.0;
                    r += c.r * weight;
                    g += c.g * weight;
                    b += c.b * weight;
                    a += weight;
                }
            }
            Rgba &out = pixels[std::size_t(row) * size + column];
            if (a > 0) {
                out.r = std::uint8_t(std::lround(r / a));
                out.g = std::uint8_t(std::lround(g / a));
                out.b = std::uint8_t(std::lround(b / a));
            } else {
                out.r = out.g = out.b = 0;
            }
            out.a = std::uint8_t(std::lround(a * 255.0 / (kGrid * kGrid)));
        }
    }
    return pixels;
}

// ---- Little-endian writers ---------------------------------------------------------

void put16(Bytes &out, unsigned value)
{
    out.push_back(std::uint8_t(value));
    out.push_back(std::uint8_t(value >> 8));
}

void put32(Bytes &out, std::uint32_t value)
{
    put16(out, value & 0xffff);
    put16(out, value >> 16);
}

void put32be(Bytes &out, std::uint32_t value)
{
    out.push_back(std::uint8_t(value >> 24));
    out.push_back(std::uint8_t(value >> 16));
    out.push_back(std::uint8_t(value >> 8));
    out.push_back(std::uint8_t(value));
}

// ---- ICO ---------------------------------------------------------------------------

// The usual 16 colour palette, in its usual order.
constexpr std::array<std::uint32_t, 16> kPalette16{
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xc0c0c0,
    0x808080, 0xff0000, 0x00ff00, 0xffff00, 0x0000ff, 0xff00ff, 0x00ffff, 0xffffff};
constexpr std::array<std::uint32_t, 2> kPalette2{0x000000, 0xffffff};

int paletteIndex(Ink ink, int bitsPerPixel)
{
    if (bitsPerPixel == 1) // black and white: everything but the body is black
        return ink == Ink::Body ? 1 : 0;
    switch (ink) {
    case Ink::None: return 0; // must be 0 under a transparent mask bit
    case Ink::Shadow: return 8;
    case Ink::Outline: return 0;
    case Ink::Title: return 14;
    case Ink::Body: return 15;
    }
    return 0;
}

std::size_t rowBytes(int width, int bitsPerPixel)
{
    return std::size_t((width * bitsPerPixel + 31) / 32) * 4;
}

// BITMAPINFOHEADER, palette, colour bits, AND mask; rows bottom up, each padded to 4
// bytes. The header's height counts both bitmaps, as icons require.
Bytes bitmapEntry(int size, int bitsPerPixel)
{
    const std::vector<Ink> inks = sampleInks(size);
    const std::size_t colourRow = rowBytes(size, bitsPerPixel);
    const std::size_t maskRow = rowBytes(size, 1);
    const std::size_t paletteSize = std::size_t(1) << bitsPerPixel;

    Bytes out;
    put32(out, 40);
    put32(out, std::uint32_t(size));
    put32(out, std::uint32_t(size * 2));
    put16(out, 1);
    put16(out, unsigned(bitsPerPixel));
    put32(out, 0); // BI_RGB
    put32(out, std::uint32_t((colourRow + maskRow) * size));
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    for (std::size_t i = 0; i < paletteSize; ++i) {
        const std::uint32_t rgb = bitsPerPixel == 1 ? kPalette2[i] : kPalette16[i];
        out.push_back(std::uint8_t(rgb));       // blue
        out.push_back(std::uint8_t(rgb >> 8));  // green
        out.push_back(std::uint8_t(rgb >> 16)); // red
        out.push_back(0);
    }

    Bytes colour(colourRow * size, 0), mask(maskRow * size, 0);
    for (int row = 0; row < size; ++row) {
        const std::size_t line = std::size_t(size - 1 - row);
        for (int column = 0; column < size; ++column) {
            Ink ink = inks[std::size_t(row) * size + column];
            // Without grey, a solid black shadow would merge with the outline; every
            // other pixel of it lets the background through instead.
            if (bitsPerPixel == 1 && ink == Ink::Shadow && (row + column) % 2 == 1)
                ink = Ink::None;
            const unsigned index = unsigned(paletteIndex(ink, bitsPerPixel));
            const std::size_t bit = std::size_t(column) * bitsPerPixel;
            const int shift = 8 - bitsPerPixel - int(bit % 8);
            colour[line * colourRow + bit / 8] |= std::uint8_t(index << shift);
            if (ink == Ink::None)
                mask[line * maskRow + column / 8] |= std::uint8_t(0x80 >> (column % 8));
        }
    }
    out.insert(out.end(), colour.begin(), colour.end());
    out.insert(out.end(), mask.begin(), mask.end());
    return out;
}

Bytes makeIco()
{
    struct Entry {
        int size, bitsPerPixel;
    };
    constexpr std::array<Entry, 3> kEntries{{{32, 1}, {32, 4}, {16, 4}}};

    std::vector<Bytes> images;
    for (const Entry &entry : kEntries)
        images.push_back(bitmapEntry(entry.size, entry.bitsPerPixel));

    Bytes out;
    put16(out, 0);
    put16(out, 1); // an icon, not a cursor
    put16(out, unsigned(kEntries.size()));
    std::uint32_t offset = std::uint32_t(6 + 16 * kEntries.size());
    for (std::size_t i = 0; i < kEntries.size(); ++i) {
        out.push_back(std::uint8_t(kEntries[i].size));
        out.push_back(std::uint8_t(kEntries[i].size));
        out.push_back(std::uint8_t(1u << kEntries[i].bitsPerPixel)); // colours
        out.push_back(0);
        put16(out, 1);
        put16(out, unsigned(kEntries[i].bitsPerPixel));
        put32(out, std::uint32_t(images[i].size()));
        put32(out, offset);
        offset += std::uint32_t(images[i].size());
    }
    for (const Bytes &image : images)
        out.insert(out.end(), image.begin(), image.end());
    return out;
}

// ---- Deflate (fixed Huffman codes, greedy LZ77) ------------------------------------

class BitWriter {
public:
    void bits(std::uint32_t value, int count) // least significant bit first
    {
        for (int i = 0; i < count; ++i) {
            if (m_used == 0)
                m_out.push_back(0);
            m_out.back() |= std::uint8_t(((value >> i) & 1u) << m_used);
            m_used = (m_used + 1) % 8;
        }
    }
    void code(std::uint32_t value, int count) // Huffman codes go most significant first
    {
        for (int i = count - 1; i >= 0; --i)
            bits((value >> i) & 1u, 1);
    }
    Bytes take() { return std::move(m_out); }

private:
    Bytes m_out;
    int m_used = 0;
};

void literalOrLength(BitWriter &w, unsigned symbol)
{
    if (symbol < 144)
        w.code(0x30 + symbol, 8);
    else if (symbol < 256)
        w.code(0x190 + symbol - 144, 9);
    else if (symbol < 280)
        w.code(symbol - 256, 7);
    else
        w.code(0xc0 + symbol - 280, 8);
}

void match(BitWriter &w, unsigned length, unsigned distance)
{
    static constexpr std::array<unsigned, 29> kLengthBase{
        3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
        31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    static constexpr std::array<int, 29> kLengthExtra{0, 0, 0, 0, 0, 0, 0, 0, 1, 1,
                                                      1, 1, 2, 2, 2, 2, 3, 3, 3, 3,
                                                      4, 4, 4, 4, 5, 5, 5, 5, 0};
    static constexpr std::array<unsigned, 30> kDistanceBase{
        1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
        193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
    static constexpr std::array<int, 30> kDistanceExtra{0, 0, 0, 0, 1, 1, 2,  2,  3,  3,
                                                        4, 4, 5, 5, 6, 6, 7,  7,  8,  8,
                                                        9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
    std::size_t l = kLengthBase.size() - 1;
    while (kLengthBase[l] > length)
        --l;
    literalOrLength(w, unsigned(257 + l));
    w.bits(length - kLengthBase[l], kLengthExtra[l]);
    std::size_t d = kDistanceBase.size() - 1;
    while (kDistanceBase[d] > distance)
        --d;
    w.code(unsigned(d), 5);
    w.bits(distance - kDistanceBase[d], kDistanceExtra[d]);
}

Bytes deflate(const Bytes &data)
{
    constexpr std::size_t kWindow = 32768, kMinMatch = 3, kMaxMatch = 258, kMaxChain = 128;
    constexpr std::size_t kHashSize = 1 << 15;
    constexpr std::size_t kNone = SIZE_MAX;
    std::vector<std::size_t> head(kHashSize, kNone), previous(data.size(), kNone);
    auto hashAt = [&](std::size_t i) {
        return ((data[i] << 10) ^ (data[i + 1] << 5) ^ data[i + 2]) & (kHashSize - 1);
    };
    auto remember = [&](std::size_t i) {
        if (i + kMinMatch <= data.size()) {
            const std::size_t h = hashAt(i);
            previous[i] = head[h];
            head[h] = i;
        }
    };

    BitWriter w;
    w.bits(1, 1); // the only block, so also the last
    w.bits(1, 2); // fixed codes
    std::size_t i = 0;
    while (i < data.size()) {
        std::size_t bestLength = 0, bestDistance = 0;
        if (i + kMinMatch <= data.size()) {
            std::size_t candidate = head[hashAt(i)];
            for (std::size_t chain = 0; candidate != kNone && i - candidate <= kWindow &&
                                        chain < kMaxChain;
                 ++chain, candidate = previous[candidate]) {
                std::size_t length = 0;
                while (length < kMaxMatch && i + length < data.size() &&
                       data[candidate + length] == data[i + length])
                    ++length;
                if (length > bestLength) {
                    bestLength = length;
                    bestDistance = i - candidate;
                }
            }
        }
        if (bestLength >= kMinMatch) {
            match(w, unsigned(bestLength), unsigned(bestDistance));
            for (std::size_t k = 0; k < bestLength; ++k)
                remember(i + k);
            i += bestLength;
        } else {
            literalOrLength(w, data[i]);
            remember(i);
            ++i;
        }
    }
    literalOrLength(w, 256);
    return w.take();
}

// ---- PNG ---------------------------------------------------------------------------

std::uint32_t crc32(const std::uint8_t *data, std::size_t size)
{
    std::uint32_t crc = 0xffffffffu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

std::uint32_t adler32(const Bytes &data)
{
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t byte : data) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

void chunk(Bytes &out, const char *type, const Bytes &body)
{
    put32be(out, std::uint32_t(body.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    put32be(out, crc32(out.data() + start, out.size() - start));
}

// Smoothing a 16 px picture blurs more than it helps, so that one keeps hard edges.
std::vector<Rgba> renderForPng(int size)
{
    if (size > 16)
        return renderSmooth(size);
    std::vector<Rgba> pixels;
    for (Ink ink : sampleInks(size))
        pixels.push_back(trueColour(ink));
    return pixels;
}

Bytes makePng(int size)
{
    const std::vector<Rgba> pixels = renderForPng(size);
    Bytes raw;
    for (int row = 0; row < size; ++row) {
        raw.push_back(0); // no filter: the matcher finds the repeats between rows anyway
        for (int column = 0; column < size; ++column) {
            const Rgba &p = pixels[std::size_t(row) * size + column];
            raw.insert(raw.end(), {p.r, p.g, p.b, p.a});
        }
    }

    Bytes header;
    put32be(header, std::uint32_t(size));
    put32be(header, std::uint32_t(size));
    header.insert(header.end(), {8, 6, 0, 0, 0}); // 8 bit RGBA, not interlaced

    Bytes stream{0x78, 0x01}; // zlib header: deflate, 32 KiB window
    const Bytes compressed = deflate(raw);
    stream.insert(stream.end(), compressed.begin(), compressed.end());
    put32be(stream, adler32(raw));

    Bytes out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    chunk(out, "IHDR", header);
    chunk(out, "IDAT", stream);
    chunk(out, "IEND", {});
    return out;
}

// ---- Output ------------------------------------------------------------------------

bool writeFile(const std::filesystem::path &path, const Bytes &bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    file.close();
    if (!file) {
        std::fprintf(stderr, "make-app-icon: cannot write %s\n", path.string().c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-app-icon <output folder>\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "make-app-icon: cannot create %s: %s\n", folder.string().c_str(),
                     error.message().c_str());
        return 1;
    }

    bool ok = writeFile(folder / "zembra-demo.ico", makeIco());
    for (int size : {16, 32, 48, 256})
        ok = writeFile(folder / ("zembra-demo-" + std::to_string(size) + ".png"), makePng(size)) &&
             ok;
    return ok ? 0 : 1;
}
