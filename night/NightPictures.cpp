/*
 * Paints two 640 by 360 scare pictures from plain shapes and registers each drawing function under
 * a name. Each drawing works from back to front, with a dark gradient, the head, its features and
 * then grain over the whole, because later shapes cover earlier ones; reordering the calls would
 * hide parts. Irregular offsets come from hashing an index and not from a random source, so
 * strands and teeth fall the same way on every drawing.
 */
#include "night/NightPictures.h"

#include <cmath>
#include <cstdint>

#include "engine/render/PictureCanvas.h"
#include "engine/render/PictureLibrary.h"

namespace hush {

namespace {

using engine::Color;

constexpr int Width = 640;
constexpr int Height = 360;

// A small deterministic wobble, so strands and teeth do not line up like a machine's.
float Wobble(int index, float amount) {
    // Unsigned multiplication wraps, which spreads neighbouring indices apart; the next line folds
    // high bits into the low ten, the only ones used.
    std::uint32_t h = static_cast<std::uint32_t>(index) * 2654435761u;
    h ^= h >> 15;
    // Maps 0 to 1023 onto -amount to +amount: with amount 4, 0 gives -4 and 1023 gives 4. Index 0
    // hashes to 0, so it gets the full negative offset.
    return (static_cast<float>(h & 1023u) / 1023.f - 0.5f) * 2.f * amount;
}

engine::Picture ScreamFace() {
    engine::Picture picture(Width, Height);
    engine::PictureCanvas canvas(picture);
    canvas.RadialGradient({320.f, 190.f}, 380.f, Color{0.16f, 0.03f, 0.02f, 1.f}, Color{0.f, 0.f, 0.f, 1.f});
    // Hair falling round the face.
    for (int i = 0; i < 26; ++i) {
        // The strands step from 205 to 205 + 25 * 9.2 = 435, past the face drawn over them (224 to
        // 416), so the outer ones stay visible.
        const float x = 205.f + static_cast<float>(i) * 9.2f + Wobble(i, 4.f);
        canvas.Line({x, 20.f + Wobble(i + 40, 10.f)}, {x + Wobble(i + 80, 30.f), 300.f + Wobble(i + 120, 40.f)}, 5.f,
                    Color{0.03f, 0.02f, 0.02f, 0.9f});
    }
    canvas.Ellipse({320.f, 192.f}, {96.f, 148.f}, Color{0.80f, 0.78f, 0.70f, 1.f});
    // Hollow cheeks and a sunken jaw.
    canvas.Ellipse({252.f, 236.f}, {30.f, 58.f}, Color{0.1f, 0.08f, 0.06f, 0.45f});
    canvas.Ellipse({388.f, 236.f}, {30.f, 58.f}, Color{0.1f, 0.08f, 0.06f, 0.45f});
    canvas.Ellipse({320.f, 92.f}, {70.f, 26.f}, Color{0.1f, 0.08f, 0.06f, 0.25f});
    // Eyes: deep black sockets with pinpoint pupils that stare.
    for (const float x : {280.f, 360.f}) {
        canvas.Ellipse({x, 150.f}, {36.f, 44.f}, Color{0.2f, 0.05f, 0.04f, 0.8f});
        canvas.Ellipse({x, 152.f}, {29.f, 37.f}, Color{0.01f, 0.f, 0.f, 1.f});
        // Each pupil sits 4 pixels towards the nose, at 284 and 356, so the eyes converge.
        canvas.Circle({x + (x < 320.f ? 4.f : -4.f), 156.f}, 4.5f, Color{0.95f, 0.92f, 0.85f, 1.f});
        // What runs from them.
        canvas.Line({x - 6.f, 186.f}, {x - 12.f + Wobble(static_cast<int>(x), 6.f), 268.f}, 4.f,
                    Color{0.45f, 0.f, 0.f, 0.95f});
        canvas.Line({x + 8.f, 188.f}, {x + 10.f + Wobble(static_cast<int>(x) + 7, 6.f), 240.f}, 3.f,
                    Color{0.4f, 0.f, 0.f, 0.9f});
    }
    // Brows drawn up in terror.
    canvas.Line({246.f, 106.f}, {306.f, 96.f}, 7.f, Color{0.12f, 0.1f, 0.08f, 0.9f});
    canvas.Line({334.f, 96.f}, {394.f, 106.f}, 7.f, Color{0.12f, 0.1f, 0.08f, 0.9f});
    // The mouth, torn wide open, with broken teeth.
    canvas.Ellipse({320.f, 272.f}, {42.f, 64.f}, Color{0.02f, 0.f, 0.f, 1.f});
    canvas.Ellipse({320.f, 290.f}, {26.f, 34.f}, Color{0.28f, 0.01f, 0.01f, 1.f});
    for (int i = 0; i < 7; ++i) {
        // Seven teeth per row, from 292 to 292 + 6 * 9.3 = 347.8, which keeps them inside the
        // mouth's 278 to 362.
        const float x = 292.f + static_cast<float>(i) * 9.3f;
        canvas.Line({x, 212.f}, {x + Wobble(i, 2.f), 226.f + Wobble(i + 9, 5.f)}, 5.f, Color{0.85f, 0.8f, 0.62f, 1.f});
        canvas.Line({x, 334.f}, {x + Wobble(i + 20, 2.f), 322.f + Wobble(i + 29, 4.f)}, 4.f,
                    Color{0.8f, 0.75f, 0.58f, 1.f});
    }
    canvas.Grain(0.09f, 7);
    return picture;
}

engine::Picture ScreamEyes() {
    engine::Picture picture(Width, Height);
    engine::PictureCanvas canvas(picture);
    canvas.RadialGradient({320.f, 180.f}, 330.f, Color{0.04f, 0.04f, 0.06f, 1.f}, Color{0.f, 0.f, 0.f, 1.f});
    // A head only just there in the dark.
    canvas.Ellipse({320.f, 200.f}, {120.f, 170.f}, Color{0.05f, 0.05f, 0.06f, 1.f});
    for (const float x : {268.f, 372.f}) {
        // Two faint discs overlap into a glow that is stronger near the middle; the opaque eye
        // then covers their centre.
        canvas.Circle({x, 168.f}, 46.f, Color{0.9f, 0.6f, 0.1f, 0.12f});
        canvas.Circle({x, 168.f}, 32.f, Color{0.95f, 0.7f, 0.15f, 0.2f});
        canvas.Ellipse({x, 168.f}, {28.f, 15.f}, Color{0.55f, 0.05f, 0.02f, 1.f});
        canvas.Ellipse({x, 168.f}, {24.f, 12.f}, Color{0.98f, 0.82f, 0.25f, 1.f});
        canvas.Ellipse({x, 168.f}, {4.f, 12.f}, Color{0.02f, 0.f, 0.f, 1.f});
        canvas.Circle({x - 8.f, 163.f}, 3.f, Color{1.f, 1.f, 0.95f, 1.f});
    }
    canvas.Grain(0.07f, 11);
    return picture;
}

}  // namespace

void RegisterNightPictures(engine::PictureLibrary& pictures) {
    pictures.Register("ScreamFace", ScreamFace);
    pictures.Register("ScreamEyes", ScreamEyes);
}

}  // namespace hush
