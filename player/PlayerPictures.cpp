/*
 * Draws two icons from simple shapes and registers the drawing functions by name. Coordinates are
 * pixels on a 128 by 128 picture, with y growing downward, so the heads have small y values and
 * the feet large ones.
 */
#include "player/PlayerPictures.h"

#include "engine/render/PictureCanvas.h"
#include "engine/render/PictureLibrary.h"

namespace hush {

namespace {

constexpr int Size = 128;
constexpr engine::Color Ink = engine::Color::White();

engine::Picture Standing() {
    engine::Picture picture(Size, Size);
    engine::PictureCanvas canvas(picture);
    canvas.Circle({64.f, 24.f}, 12.f, Ink);
    canvas.RoundedRect({50.f, 40.f}, {78.f, 78.f}, 10.f, Ink);
    // The legs start at y 76, inside the torso that ends at 78, so no gap shows. Limbs mirror each
    // other about x 64: 56 and 72 here.
    canvas.Line({56.f, 76.f}, {52.f, 112.f}, 10.f, Ink);
    canvas.Line({72.f, 76.f}, {76.f, 112.f}, 10.f, Ink);
    canvas.Line({52.f, 46.f}, {40.f, 76.f}, 8.f, Ink);
    canvas.Line({76.f, 46.f}, {88.f, 76.f}, 8.f, Ink);
    return picture;
}

engine::Picture Ducking() {
    engine::Picture picture(Size, Size);
    engine::PictureCanvas canvas(picture);
    // The low ceiling it ducks under.
    canvas.RoundedRect({16.f, 22.f}, {112.f, 32.f}, 4.f, Ink);
    canvas.Circle({76.f, 52.f}, 12.f, Ink);
    canvas.Line({70.f, 66.f}, {48.f, 84.f}, 16.f, Ink);
    // Thigh and shin share the point (70, 98), which forms the bent knee.
    canvas.Line({48.f, 84.f}, {70.f, 98.f}, 10.f, Ink);
    canvas.Line({70.f, 98.f}, {60.f, 114.f}, 10.f, Ink);
    canvas.Line({50.f, 88.f}, {40.f, 114.f}, 10.f, Ink);
    canvas.Line({66.f, 70.f}, {88.f, 84.f}, 8.f, Ink);
    return picture;
}

}  // namespace

void RegisterPlayerPictures(engine::PictureLibrary& pictures) {
    // The library receives the function itself, not a finished picture.
    pictures.Register("ui/Stand", Standing);
    pictures.Register("ui/Duck", Ducking);
}

}  // namespace hush
