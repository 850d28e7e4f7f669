/*
 * Finds a Japanese font through fontconfig, opens it with FreeType and renders characters to
 * coverage bitmaps on demand. A request goes through get(), which picks the table for its height
 * and weight and calls render() only for an empty slot; render() uses toUnicode() to turn the
 * game's cp932 codes into what the font understands. All tables share one face, so its size is set
 * again before each rendering.
 */
#include "view2d/GlyphCache.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <iconv.h>

#include <cstring>

// One table per (height, weight): a slot per 16-bit code, filled on demand.
struct GlyphCache::Table {
    int32_t height = 0;
    bool bold = false;
    // All 65536 slots exist from the start, so a code masked to 16 bits is a valid index.
    std::vector<std::unique_ptr<Glyph>> slots = std::vector<std::unique_ptr<Glyph>>(65536);
};

namespace {

std::string findFontFile() {
    // A non-empty override is used as it stands, without the language check made below.
    if (const char* over = std::getenv("ZELVOR_FONT"); over && *over) return over;
    std::string found;
    if (!FcInit()) return found;
    // The face the game was laid out for first, then any fixed-pitch face
    // with Japanese coverage.
    for (const char* query : {"IPAGothic:lang=ja", "monospace:lang=ja"}) {
        FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(query));
        if (!pat) continue;
        FcConfigSubstitute(nullptr, pat, FcMatchPattern);
        FcDefaultSubstitute(pat);
        FcResult res = FcResultNoMatch;
        FcPattern* match = FcFontMatch(nullptr, pat, &res);
        FcPatternDestroy(pat);
        if (!match) continue;
        FcChar8* file = nullptr;
        FcLangSet* langs = nullptr;
        // FcFontMatch returns the nearest font even when it lacks the wanted language, so coverage
        // is checked on the result.
        bool japanese =
            FcPatternGetLangSet(match, FC_LANG, 0, &langs) == FcResultMatch &&
            FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ja")) != FcLangDifferentLang;
        // The file string belongs to match, so it is copied into found before the pattern is
        // destroyed.
        if (japanese && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
            found = reinterpret_cast<const char*>(file);
        FcPatternDestroy(match);
        if (!found.empty()) break;
    }
    FcFini();
    return found;
}

} // namespace

GlyphCache& GlyphCache::instance() {
    static GlyphCache cache;
    return cache;
}

// Any failure leaves m_face null, which makes available() false and get() return null. A library
// already opened is still kept for the destructor.
GlyphCache::GlyphCache() {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) return;
    m_library = lib;
    m_file = findFontFile();
    if (m_file.empty()) return;
    FT_Face face = nullptr;
    if (FT_New_Face(lib, m_file.c_str(), 0, &face) != 0) return;
    m_face = face;
}

GlyphCache::~GlyphCache() {
    // The face goes first, because closing the library also destroys the faces it owns.
    if (m_face) FT_Done_Face(static_cast<FT_Face>(m_face));
    if (m_library) FT_Done_FreeType(static_cast<FT_Library>(m_library));
}

uint32_t GlyphCache::toUnicode(int32_t code) {
    // A Japanese screen font draws byte 0x5C as the yen sign; the game's
    // texts rely on it (prices are written with it).
    if (code == 0x5C) return 0xA5;
    if (code >= 0 && code < 0x80) return static_cast<uint32_t>(code);
    static iconv_t cd = iconv_open("UTF-32LE", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) return 0;
    char in[2];
    size_t inLen = 0;
    if (code < 256) {
        in[inLen++] = static_cast<char>(code);
    } else {
        // The lead byte goes first: 0x82A0 is passed as 82 A0 and becomes U+3042.
        in[inLen++] = static_cast<char>(code >> 8);
        in[inLen++] = static_cast<char>(code & 0xFF);
    }
    uint8_t out[8];
    char* src = in;
    char* dst = reinterpret_cast<char*>(out);
    size_t left = inLen, room = sizeof out;
    // The descriptor is shared by all calls, so its state is reset in case an earlier conversion
    // failed midway.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // Exactly one character must come out, four of the eight bytes; anything else counts as no
    // mapping.
    if (iconv(cd, &src, &left, &dst, &room) == static_cast<size_t>(-1) || left != 0 || room != 4) return 0;
    return static_cast<uint32_t>(out[0]) | static_cast<uint32_t>(out[1]) << 8 |
           static_cast<uint32_t>(out[2]) << 16 | static_cast<uint32_t>(out[3]) << 24;
}

const Glyph* GlyphCache::get(int32_t pixelHeight, bool bold, int32_t code) {
    if (!m_face) return nullptr;
    if (pixelHeight < 1) pixelHeight = 1;
    code &= 0xFFFF;
    Table* table = nullptr;
    for (auto& t : m_tables)
        if (t->height == pixelHeight && t->bold == bold) table = t.get();
    if (!table) {
        m_tables.push_back(std::make_unique<Table>());
        table = m_tables.back().get();
        table->height = pixelHeight;
        table->bold = bold;
    }
    auto& slot = table->slots[static_cast<size_t>(code)];
    // A failed rendering is stored too, as an empty glyph, so it is not tried again. Tables and
    // glyphs are held by pointer, so returned addresses stay valid when m_tables grows.
    if (!slot) slot = std::make_unique<Glyph>(render(pixelHeight, bold, code));
    return slot.get();
}

Glyph GlyphCache::render(int32_t pixelHeight, bool bold, int32_t code) {
    Glyph g;
    FT_Face face = static_cast<FT_Face>(m_face);
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelHeight)) != 0) return g;
    uint32_t ucs = toUnicode(code);
    FT_UInt index = ucs ? FT_Get_Char_Index(face, ucs) : 0;
    // Control bytes draw nothing; characters without a glyph draw a mark.
    if (ucs != 0 && ucs < 0x20) return g;
    // The mark keeps the character's width: '?' for a single byte, a
    // full-width dot for a double-byte code.
    if (index == 0) index = FT_Get_Char_Index(face, code >= 256 ? 0x30FB : '?');
    // Embedded bitmaps are skipped, since the widening below works only on outlines.
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) return g;
    FT_GlyphSlot slot = face->glyph;
    // The bold weight of the game's middle sizes: one pixel wider strokes,
    // as a synthesised bold of a face without a bold style.
    if (bold && slot->format == FT_GLYPH_FORMAT_OUTLINE) FT_Outline_EmboldenXY(&slot->outline, 64, 0);
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return g;
    const FT_Bitmap& bm = slot->bitmap;
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.width = static_cast<int32_t>(bm.width);
    g.rows = static_cast<int32_t>(bm.rows);
    g.alpha.resize(static_cast<size_t>(g.width) * static_cast<size_t>(g.rows));
    for (int32_t r = 0; r < g.rows; ++r) {
        // A bitmap row may be padded, so the source advances by pitch while alpha is packed by
        // width.
        const uint8_t* src = bm.buffer + static_cast<ptrdiff_t>(r) * bm.pitch;
        std::memcpy(g.alpha.data() + static_cast<size_t>(r) * static_cast<size_t>(g.width), src,
                    static_cast<size_t>(g.width));
    }
    g.span.assign(static_cast<size_t>(g.rows) * 2, 0);
    for (int32_t r = 0; r < g.rows; ++r) {
        const uint8_t* a = g.alpha.data() + static_cast<size_t>(r) * static_cast<size_t>(g.width);
        // A row 0 0 9 9 0 gives the span 2, 4. A blank row gives first = last = width, so a loop
        // over it does nothing.
        int32_t first = 0, last = g.width;
        while (first < last && a[first] == 0)
            ++first;
        while (last > first && a[last - 1] == 0)
            --last;
        g.span[static_cast<size_t>(r) * 2] = static_cast<int16_t>(first);
        g.span[static_cast<size_t>(r) * 2 + 1] = static_cast<int16_t>(last);
    }
    return g;
}

// Clears only the texture names; the coverage stays, so textures can be made again without
// rendering.
void GlyphCache::forgetTextures() {
    for (auto& t : m_tables)
        for (auto& s : t->slots)
            if (s) s->glTexture = 0;
}
