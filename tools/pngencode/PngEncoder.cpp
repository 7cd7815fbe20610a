/*
 * Encodes an RGBA pixel buffer as a PNG by trying several encodings and keeping the smallest file.
 * encode first checks the buffer size. It then builds a direct layout (grey or RGB, each with or
 * without alpha) and, when at most 256 colours occur, also an indexed layout. Each layout is
 * filtered both adaptively and with no filter, deflated at the best compression level, and wrapped
 * in chunks by pngFile. Pixels are read as four bytes each, in red, green, blue, alpha order, and
 * the alpha byte is ignored when hasAlpha is false. An empty result means the input was rejected
 * or every compression attempt failed.
 */
#include "PngEncoder.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>

namespace VEN::PngEncode
{
namespace
{

    using Bytes = std::vector<std::uint8_t>;

    // The values are PNG's colour type codes, written unchanged into IHDR.
    enum ColourType : std::uint8_t
    {
        grey = 0,
        rgb = 2,
        indexed = 3,
        greyAlpha = 4,
        rgba = 6
    };

    // Image rows in one of PNG's layouts, before filtering.
    struct Layout
    {
        ColourType type;
        int bytesPerPixel;
        Bytes rows; // height rows of width * bytesPerPixel bytes
        // The palette holds three bytes per entry. The transparency list holds one alpha byte per
        // entry, up to the last entry that is not opaque.
        Bytes palette, transparency;
    };

    // Packs a pixel as 0xRRGGBBAA, for example bytes 10 20 30 128 become 0x0a141e80. Without alpha
    // the low byte is forced to 0xff, so colours that differ only in the ignored alpha merge.
    std::uint32_t colourAt (const Rgba& pixels, std::size_t i, bool hasAlpha)
    {
        const auto* p = &pixels.bytes[4 * i];
        return (std::uint32_t (p[0]) << 24) | (std::uint32_t (p[1]) << 16) | (std::uint32_t (p[2]) << 8)
             | (hasAlpha ? p[3] : 0xffu);
    }

    // Up to 256 colours fit a palette; more give nothing.
    std::map<std::uint32_t, int> paletteFor (const Rgba& pixels, bool hasAlpha)
    {
        std::map<std::uint32_t, int> colours;
        const auto count = std::size_t (pixels.width) * std::size_t (pixels.height);
        // Stops as soon as a 257th distinct colour is added and returns an empty map, which encode
        // reads as "no palette". The mapped values are placeholders that indexedLayout fills in.
        for (std::size_t i = 0; i < count; ++i)
            if (colours.emplace (colourAt (pixels, i, hasAlpha), 0).second && colours.size() > 256)
                return {};
        return colours;
    }

    Layout indexedLayout (const Rgba& pixels, bool hasAlpha, std::map<std::uint32_t, int> colours)
    {
        // Translucent entries first, so the transparency chunk stops early.
        std::vector<std::uint32_t> order;
        for (const auto& entry : colours)
            order.push_back (entry.first);
        // Sorts by the alpha byte in ascending order. The stable sort keeps the map's colour order
        // among equal alphas, so opaque entries come last and PNG treats entries past the end of
        // tRNS as opaque.
        std::stable_sort (order.begin(), order.end(), [] (auto a, auto b) { return (a & 0xff) < (b & 0xff); });

        Layout layout { indexed, 1, {}, {}, {} };
        for (std::size_t i = 0; i < order.size(); ++i)
        {
            // Each map value becomes the colour's palette index.
            colours[order[i]] = int (i);
            for (int shift : { 24, 16, 8 })
                layout.palette.push_back (std::uint8_t (order[i] >> shift));
            if ((order[i] & 0xff) != 0xff)
                layout.transparency.push_back (std::uint8_t (order[i]));
        }
        // With hasAlpha set but every colour opaque, a single 0xff entry keeps a tRNS chunk in the
        // file without changing any pixel.
        if (hasAlpha && layout.transparency.empty())
            layout.transparency.push_back (0xff);

        const auto count = std::size_t (pixels.width) * std::size_t (pixels.height);
        layout.rows.reserve (count);
        for (std::size_t i = 0; i < count; ++i)
            layout.rows.push_back (std::uint8_t (colours[colourAt (pixels, i, hasAlpha)]));
        return layout;
    }

    Layout directLayout (const Rgba& pixels, bool hasAlpha)
    {
        const auto count = std::size_t (pixels.width) * std::size_t (pixels.height);
        bool isGrey = true;
        // The scan stops at the first pixel whose three channels differ. An image where every
        // pixel has R = G = B is stored with one colour byte per pixel.
        for (std::size_t i = 0; i < count && isGrey; ++i)
            isGrey = pixels.bytes[4 * i] == pixels.bytes[4 * i + 1] && pixels.bytes[4 * i] == pixels.bytes[4 * i + 2];

        Layout layout { isGrey ? (hasAlpha ? greyAlpha : grey) : (hasAlpha ? rgba : rgb), 0, {}, {}, {} };
        // The byte counts per pixel are 1 for grey, 2 for grey with alpha, 3 for RGB and 4 for
        // RGBA.
        layout.bytesPerPixel = (isGrey ? 1 : 3) + (hasAlpha ? 1 : 0);
        layout.rows.reserve (count * std::size_t (layout.bytesPerPixel));
        for (std::size_t i = 0; i < count; ++i)
        {
            const auto* p = &pixels.bytes[4 * i];
            layout.rows.insert (layout.rows.end(), p, p + (isGrey ? 1 : 3));
            if (hasAlpha)
                layout.rows.push_back (p[3]);
        }
        return layout;
    }

    std::uint8_t paeth (int a, int b, int c)
    {
        // Predicts from whichever neighbour lies closest to a + b − c, with ties going to a, then
        // b. For example a = 10, b = 20, c = 15 gives p = 15 and distances 5, 5 and 0, so the
        // result is c = 15.
        const int p = a + b - c, pa = std::abs (p - a), pb = std::abs (p - b), pc = std::abs (p - c);
        return std::uint8_t (pa <= pb && pa <= pc ? a : (pb <= pc ? b : c));
    }

    void filterRow (int type, const std::uint8_t* row, const std::uint8_t* above, std::size_t length, int bpp, std::uint8_t* out)
    {
        for (std::size_t x = 0; x < length; ++x)
        {
            // a is the same channel in the previous pixel, b the byte above, and c the byte
            // above-left. Any neighbour outside the image counts as 0.
            const int a = x >= std::size_t (bpp) ? row[x - bpp] : 0;
            const int b = above != nullptr ? above[x] : 0;
            const int c = above != nullptr && x >= std::size_t (bpp) ? above[x - bpp] : 0;
            int predicted = 0;
            switch (type)
            {
                case 1: predicted = a; break;
                case 2: predicted = b; break;
                // The average is floored, as PNG's average filter requires.
                case 3: predicted = (a + b) / 2; break;
                case 4: predicted = paeth (a, b, c); break;
                default: break;
            }
            // The uint8_t cast wraps the difference modulo 256. Type 0 and unknown types predict
            // 0, so the row is copied as it is.
            out[x] = std::uint8_t (row[x] - predicted);
        }
    }

    // A filter type per row; adaptive picks for each row the filter with the
    // smallest sum of bytes read as signed, the usual heuristic.
    constexpr int adaptive = -1;

    Bytes filtered (const Layout& layout, int width, int height, int filter)
    {
        const auto length = std::size_t (width) * std::size_t (layout.bytesPerPixel);
        // Each output row is one filter-type byte followed by length filtered bytes.
        Bytes out ((length + 1) * std::size_t (height));
        Bytes trial (length);
        for (int y = 0; y < height; ++y)
        {
            const auto* row = &layout.rows[std::size_t (y) * length];
            // Filters predict from the unfiltered row above, which is why above points into
            // layout.rows rather than into out.
            const auto* above = y > 0 ? row - length : nullptr;
            auto* dest = &out[std::size_t (y) * (length + 1)];
            int chosen = filter;
            if (filter == adaptive)
            {
                long best = -1;
                // The cost counts each byte as signed, so 0xff costs 1 rather than 255. Because
                // the comparison is strict, a tie keeps the lower filter type.
                for (int type = 0; type < 5; ++type)
                {
                    filterRow (type, row, above, length, layout.bytesPerPixel, trial.data());
                    long cost = 0;
                    for (auto v : trial)
                        cost += std::abs (int (std::int8_t (v)));
                    if (best < 0 || cost < best)
                        best = cost, chosen = type;
                }
            }
            dest[0] = std::uint8_t (chosen);
            filterRow (chosen, row, above, length, layout.bytesPerPixel, dest + 1);
        }
        return out;
    }

    Bytes deflated (const Bytes& data)
    {
        z_stream stream {};
        // A window of 15 bits with these arguments produces the zlib wrapper that IDAT requires,
        // and memory level 9 is zlib's maximum.
        if (deflateInit2 (&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15, 9, Z_DEFAULT_STRATEGY) != Z_OK)
            return {};
        // deflateBound sizes the buffer for the whole compressed output, so a single Z_FINISH call
        // is expected to finish. If it does not, the empty result makes encode skip this attempt.
        Bytes out (deflateBound (&stream, uLong (data.size())));
        stream.next_in = const_cast<Bytef*> (data.data());
        stream.avail_in = uInt (data.size());
        stream.next_out = out.data();
        stream.avail_out = uInt (out.size());
        const bool done = deflate (&stream, Z_FINISH) == Z_STREAM_END;
        out.resize (stream.total_out);
        deflateEnd (&stream);
        return done ? out : Bytes {};
    }

    void putBigEndian (Bytes& out, std::uint32_t value)
    {
        for (int shift : { 24, 16, 8, 0 })
            out.push_back (std::uint8_t (value >> shift));
    }

    void putChunk (Bytes& out, const char* type, const Bytes& data)
    {
        // The length counts only the data, while the CRC covers the four type bytes and the data.
        putBigEndian (out, std::uint32_t (data.size()));
        const auto start = out.size();
        out.insert (out.end(), type, type + 4);
        out.insert (out.end(), data.begin(), data.end());
        putBigEndian (out, std::uint32_t (crc32 (0, &out[start], uInt (out.size() - start))));
    }

    Bytes pngFile (const Layout& layout, int width, int height, const Bytes& compressed)
    {
        // The fixed eight-byte signature that opens every PNG file.
        Bytes file { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
        Bytes header;
        putBigEndian (header, std::uint32_t (width));
        putBigEndian (header, std::uint32_t (height));
        header.insert (header.end(), { 8, layout.type, 0, 0, 0 }); // 8 bits, deflate, adaptive filters, no interlace
        putChunk (file, "IHDR", header);
        // PLTE and tRNS are written after IHDR and before IDAT, with PLTE written only for indexed
        // images.
        if (layout.type == indexed)
            putChunk (file, "PLTE", layout.palette);
        if (! layout.transparency.empty())
            putChunk (file, "tRNS", layout.transparency);
        putChunk (file, "IDAT", compressed);
        putChunk (file, "IEND", {});
        return file;
    }

} // namespace

std::vector<std::uint8_t> encode (const Rgba& pixels, bool hasAlpha)
{
    // Rejects dimensions that are not positive and any buffer that is not exactly four bytes per
    // pixel.
    if (pixels.width <= 0 || pixels.height <= 0
        || pixels.bytes.size() != 4 * std::size_t (pixels.width) * std::size_t (pixels.height))
        return {};

    std::vector<Layout> layouts { directLayout (pixels, hasAlpha) };
    if (auto colours = paletteFor (pixels, hasAlpha); ! colours.empty())
        layouts.push_back (indexedLayout (pixels, hasAlpha, std::move (colours)));

    Bytes best;
    for (const auto& layout : layouts)
        // Smooth gradients favour the adaptive choice, flat text and
        // metal often no filter at all; the other fixed filters never won
        // on this artwork and only cost build time.
        for (int filter : { adaptive, 0 })
        {
            const auto compressed = deflated (filtered (layout, pixels.width, pixels.height, filter));
            if (compressed.empty())
                continue;
            auto file = pngFile (layout, pixels.width, pixels.height, compressed);
            // With the strict comparison, the earliest of equal-sized files is kept, which is the
            // direct layout with adaptive filtering.
            if (best.empty() || file.size() < best.size())
                best = std::move (file);
        }
    return best;
}

} // namespace VEN::PngEncode
