// The texture table: nineteen pictures from data/ into their slots, in a real GL context.
#include "assets/textures.h"

#include <GL/glu.h>

#include <algorithm>
#include <set>

#include "assets/jpeg.h"

#include "gl_context.h"
#include "jpeg_fixture.h"
#include "scratch_dir.h"

// The index is the slot number, and pictureFor and the size table use it too. The table is one
// shorter than the slots because the last slot, 19, gets no picture.
static const char* const kFiles[kTextureSlotCount - 1] = {
    "tex1.jpg",   "tex2.jpg",   "tex3.jpg",     "tex4.jpg",     "tex5.jpg",
    "mask.jpg",   "tex6.jpg",   "ballmap3.jpg", "cloud2.jpg",   "tex7.jpg",
    "blast2.jpg", "man.jpg",    "man2.jpg",     "man3.jpg",     "mask2.jpg",
    "trez.jpg",   "trezbk.jpg", "mask3.jpg",    "texture00.jpg"};

// Every slot gets its own colour and its own size, so a picture in the wrong slot shows.
// Slot 1 has sides that are not powers of two, which GLU scales before building the chain.
struct Picture {
    int width, height;
    // The colour before JPEG encoding; what comes back from GL is compared within 2 per channel.
    uint8_t r, g, b;
};
// Slot 6 gives 16 x 8 (4 << 2 by 4 << 1) in colour 78, 177, 0. Sizes come round again after
// sixteen slots, so slot 16 is 4 x 4 like slot 0, and there the colour tells them apart: red 208
// against 0.
static Picture pictureFor(int slot) {
    if (slot == 1) return {5, 3, 250, 250, 250};
    // The highest slot used is 18, where 18 * 13 = 234 still fits a byte.
    return {4 << (slot % 4), 4 << (slot / 4 % 4), static_cast<uint8_t>(slot * 13),
            static_cast<uint8_t>(255 - slot * 13), static_cast<uint8_t>(slot % 2 * 200)};
}

static void writePictures(const ScratchDir& dir) {
    for (int slot = 0; slot < kTextureSlotCount - 1; ++slot) {
        const Picture p = pictureFor(slot);
        dir.write(std::string("data/") + kFiles[slot], solidJpeg(p.width, p.height, p.r, p.g, p.b));
    }
}

// Reads the texture bound at the moment, so the caller binds first. If GL refuses the query, value
// stays -1, which matches no expected size.
static GLint levelParameter(int level, GLenum name) {
    GLint value = -1;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, name, &value);
    return value;
}

class TextureTable : public GlContextTest {};

TEST_F(TextureTable, EverySlotHoldsItsPictureWithFiltersAndAFullMipChain) {
    ScratchDir dir(true);
    writePictures(dir);
    std::string error;
    ASSERT_TRUE(loadTextures(error)) << error;

    // This must be asked before the loop below, which binds every picture in turn.
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), textureIds[18]);
    // Equal names would collapse in the set, so a full count means that no two slots share a
    // texture.
    const std::set<GLuint> names(textureIds, textureIds + kTextureSlotCount);
    EXPECT_EQ(names.size(), static_cast<size_t>(kTextureSlotCount));
    EXPECT_EQ(names.count(0), 0u);
    // A name that glGenTextures reserved becomes a texture only at its first bind, so slot 19 may
    // own a name and still answer false here.
    EXPECT_FALSE(glIsTexture(textureIds[19])) << "slot 19 was bound or filled";

    for (int slot = 0; slot < kTextureSlotCount - 1; ++slot) {
        const Picture p = pictureFor(slot);
        glBindTexture(GL_TEXTURE_2D, textureIds[slot]);
        GLint mag = 0, min = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &mag);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min);
        EXPECT_EQ(mag, GL_LINEAR) << "slot " << slot;
        // GL's own default here is GL_NEAREST_MIPMAP_LINEAR, so this value shows that the load set
        // it.
        EXPECT_EQ(min, GL_LINEAR_MIPMAP_NEAREST) << "slot " << slot;
        // GL reports the internal format as it was asked for: three components.
        EXPECT_EQ(levelParameter(0, GL_TEXTURE_INTERNAL_FORMAT), 3) << "slot " << slot;

        const int width = levelParameter(0, GL_TEXTURE_WIDTH);
        const int height = levelParameter(0, GL_TEXTURE_HEIGHT);
        // Slot 1 is 5 x 3 and GLU picks the size it is scaled to, so only its chain and colour are
        // checked.
        if (slot != 1) {
            EXPECT_EQ(width, p.width) << "slot " << slot;
            EXPECT_EQ(height, p.height) << "slot " << slot;
        }
        // Finds the level where the longer side reaches 1: for 32 x 4, 32 >> 5 is 1, so last is 5.
        // The shorter side got there earlier and stays at 1.
        int last = 0;
        while ((std::max(width, height) >> (last + 1)) > 0) ++last;
        EXPECT_EQ(levelParameter(last, GL_TEXTURE_WIDTH), 1) << "slot " << slot;
        EXPECT_EQ(levelParameter(last, GL_TEXTURE_HEIGHT), 1) << "slot " << slot;

        // Four bytes a texel keep each row a multiple of 4, so GL's default pack alignment adds no
        // padding.
        std::vector<uint8_t> texels(static_cast<size_t>(width * height * 4));
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        // The pictures are one flat colour, so the first texel speaks for all; the 2 allows for
        // JPEG rounding.
        EXPECT_NEAR(texels[0], p.r, 2) << "slot " << slot;
        EXPECT_NEAR(texels[1], p.g, 2) << "slot " << slot;
        EXPECT_NEAR(texels[2], p.b, 2) << "slot " << slot;
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Each case starts from a full set and spoils some files; the error must name the one decoded
// first, not the one in the lowest slot or listed first. In the last case tex7.jpg is reported
// although texture00.jpg is damaged and mask3.jpg is missing as well.
TEST_F(TextureTable, FirstBadPictureInDecodeOrderStopsTheLoad) {
    const struct {
        const char* name;
        std::vector<const char*> missing;
        std::vector<const char*> damaged;
        const char* message;
    } cases[] = {
        // mask.jpg fills slot 5 but is decoded before tex1.jpg of slot 0.
        {"two missing",
         {"tex1.jpg", "mask.jpg"},
         {},
         "data/mask.jpg: cannot open: No such file or directory"},
        {"one damaged", {}, {"trez.jpg"}, "data/trez.jpg: Premature end of JPEG file"},
        {"damaged after missing",
         {"mask3.jpg"},
         {"texture00.jpg", "tex7.jpg"},
         "data/tex7.jpg: Premature end of JPEG file"},
    };
    for (const auto& c : cases) {
        ScratchDir dir(true);
        writePictures(dir);
        for (const char* name : c.missing) std::filesystem::remove(dir.path / "data" / name);
        // A busy picture has enough coded data that losing the last third cuts into the image
        // itself; a flat one would be mostly headers.
        std::vector<uint8_t> cut = busyJpeg(32, 32);
        cut.resize(cut.size() * 2 / 3);
        for (const char* name : c.damaged) dir.write(std::string("data/") + name, cut);
        std::string error;
        EXPECT_FALSE(loadTextures(error)) << c.name;
        EXPECT_EQ(error, c.message) << c.name;
    }
}

// The chain must be byte for byte what GLU's box filter makes, on busy pictures where any other
// rounding shows: square, long and thin, down to one row or column, sides GLU has to scale
// (both, which are scaled beforehand, or one, which GLU scales itself).
// (Sizes whose GLU level 1 reads past GLU's own buffer, like 1 x 8, have no defined answer.)
TEST_F(TextureTable, EveryLevelMatchesWhatGluBuildsFromThePicture) {
    static const int kSizes[][2] = {{256, 256}, {64, 4},    {8, 64},  {8, 1},
                                    {2, 2},     {1, 1},     {16, 32}, {5, 3},
                                    {198, 250}, {400, 150}, {3, 11},  {256, 150}};
    ScratchDir dir(true);
    for (int slot = 0; slot < kTextureSlotCount - 1; ++slot) {
        // Twelve sizes serve nineteen slots, so slots 12 to 18 take the first seven sizes again.
        const int* size = kSizes[slot % (sizeof kSizes / sizeof kSizes[0])];
        std::vector<uint8_t> pixels(static_cast<size_t>(size[0] * size[1] * 3));
        // The remainder stays below 251 and so fits a byte, while neighbours differ irregularly: i
        // = 15 gives 225, i = 16 gives 5.
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * i % 251);
        dir.write(std::string("data/") + kFiles[slot], encodeJpeg(size[0], size[1], pixels));
    }
    std::string error;
    ASSERT_TRUE(loadTextures(error)) << error;

    // Leaves the texture bound and hands back the level's size with its texels. A level that does
    // not exist reports 0 x 0 and gives an empty vector.
    auto readLevel = [](GLuint texture, int level, int& width, int& height) {
        glBindTexture(GL_TEXTURE_2D, texture);
        width = levelParameter(level, GL_TEXTURE_WIDTH);
        height = levelParameter(level, GL_TEXTURE_HEIGHT);
        std::vector<uint8_t> texels(static_cast<size_t>(std::max(width * height, 0) * 4));
        if (!texels.empty())
            glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        return texels;
    };
    for (int slot = 0; slot < kTextureSlotCount - 1; ++slot) {
        Image image;
        // JPEG is lossy, so the reference is built from the decoded file and not from the pixels
        // that were encoded.
        ASSERT_TRUE(loadJpeg((std::string("data/") + kFiles[slot]).c_str(), image, error));
        GLuint reference = 0;
        glGenTextures(1, &reference);
        glBindTexture(GL_TEXTURE_2D, reference);
        ASSERT_EQ(gluBuild2DMipmaps(GL_TEXTURE_2D, 3, image.width, image.height, GL_RGB,
                                    GL_UNSIGNED_BYTE, image.pixels.data()),
                  0);
        for (int level = 0;; ++level) {
            int width = 0, height = 0, refWidth = 0, refHeight = 0;
            const std::vector<uint8_t> got = readLevel(textureIds[slot], level, width, height);
            const std::vector<uint8_t> want = readLevel(reference, level, refWidth, refHeight);
            EXPECT_EQ(width, refWidth)
                << image.width << " x " << image.height << " level " << level;
            EXPECT_EQ(height, refHeight)
                << image.width << " x " << image.height << " level " << level;
            EXPECT_TRUE(got == want) << image.width << " x " << image.height << " level " << level
                                     << ": texels differ from GLU's";
            // The only way out of the loop, placed after the checks so that the 1 x 1 level is
            // compared too: 64 x 4 runs through levels 0 to 6. The zero width ends it should the
            // reference lack a level.
            if (refWidth == 0 || (refWidth == 1 && refHeight == 1)) break;
        }
        glDeleteTextures(1, &reference);
    }
    // 4 is GL's default, so a load that changes the unpack alignment has to put it back.
    GLint alignment = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    EXPECT_EQ(alignment, 4);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
