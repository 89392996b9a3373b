#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <string>

namespace engine {
class World;
class GameObject;
class Transform;
class RectTransform;
class Image;
class Text;
class Button;
class Slider;
class Toggle;
class Texture2D;
class GridLayoutGroup;
}  // namespace engine

class UIScreen;

// The one kit of screen pieces every canvas screen of the game is built from: canvases,
// panels, titles, close buttons, the coin balance, cards, lists and grids, toggles and text
// that stays readable over the 3D view, all in the colours of one theme.
//
// Two ways to say where a piece goes:
//  - an Area stretches it over a part of its parent, in fractions (0,0 bottom left, 1,1 top
//    right), so it grows and shrinks with the parent;
//  - a Spot (the builders ending in "At") pins a piece of fixed size (canvas units) to an anchor
//  point of its parent, so it
//    keeps its size and its distance from that point (a corner, an edge, the middle) whatever
//    shape the window has.
//
// Building a screen (a class derived from UIScreen, such as SettingsUI):
//
//     uikit::ScreenParts parts = uikit::MakeScreen(world, "SettingsScreen", *screensCanvas,
//                                                  "SETTINGS", {900, 1000});
//     auto* settings = parts.root->AddComponent<SettingsUI>();
//     uikit::BindClose(parts, settings);               // the X and the back key close it
//     engine::Transform& rows = uikit::List(world, "Rows", parts.body, {}, 130)->transform();
//     settings->vibrationToggle.Reset(uikit::ToggleRow(world, "VibrationToggle", rows,
//     "VIBRATION")); parts.root->SetActive(false);                    // closed until a button
//     opens it
//
// A screen lives on a screens canvas (MakeCanvas with kScreensSortOrder) above the level's
// canvas; its backdrop covers the whole window, so while it is open every press lands on the
// screen and never on the drawing board below.
namespace uikit {

// The colours and sizes the screens share.
struct Theme {
    glm::vec4 ink{0.10f, 0.11f, 0.16f, 1.0f};
    glm::vec4 paper{0.98f, 0.96f, 0.90f, 1.0f};
    glm::vec4 gold{1.0f, 0.76f, 0.16f, 1.0f};
    glm::vec4 goldDark{0.78f, 0.52f, 0.06f, 1.0f};
    glm::vec4 green{0.30f, 0.78f, 0.40f, 1.0f};
    // Deep enough for paper-white captions to stand out (6:1).
    glm::vec4 blue{0.12f, 0.32f, 0.70f, 1.0f};
    glm::vec4 grey{0.55f, 0.57f, 0.62f, 1.0f};
    glm::vec4 muted{0.62f, 0.64f, 0.70f, 1.0f};
    // Small print and hints on paper: quieter than ink, still 5:1 on it.
    glm::vec4 hint{0.38f, 0.40f, 0.46f, 1.0f};
    // The close button's: deep enough for its white "X" to stand out (5:1).
    glm::vec4 red{0.78f, 0.20f, 0.18f, 1.0f};
    // A button that cannot be pressed: a flat light grey with a dark grey caption (still 4.6:1,
    // so it reads, but nothing about it says "press me").
    glm::vec4 disabledPlate{0.78f, 0.79f, 0.82f, 1.0f};
    glm::vec4 disabledText{0.32f, 0.33f, 0.37f, 1.0f};
    // Over the game behind an open screen.
    glm::vec4 backdrop{0.0f, 0.0f, 0.0f, 0.62f};
    // Behind text over the 3D view.
    glm::vec4 textPlate{0.98f, 0.96f, 0.90f, 0.82f};
    float titleSize = 76.0f;
    float buttonTextSize = 54.0f;
    float bodyTextSize = 46.0f;
    // The smallest text of any screen: 14 px tall on a 360 x 640 phone (a canvas unit is a
    // third of a pixel there).
    float smallTextSize = 42.0f;
};
const Theme& theme();
// How much of the canvas's top the menu bar's row (settings, privacy, balance) takes: screens
// open below it.
constexpr float kMenuBarHeight = 160.0f;

// Sorting orders of the game's canvases: the level below, screens above it, the desktop's
// advert and consent screens above everything.
inline constexpr int kLevelSortOrder = 0;
inline constexpr int kScreensSortOrder = 100;
inline constexpr int kServiceSortOrder = 1000;

struct Area {
    glm::vec2 min{0.0f};
    glm::vec2 max{1.0f};
};

struct Spot {
    glm::vec2 anchor{0.5f, 0.5f};  // the parent's point, in fractions
    glm::vec2 position{0.0f};      // from that point to the piece's centre
    glm::vec2 size{100.0f};
};

// The portrait reference every screen is laid out for, in canvas units.
inline constexpr float kReferenceWidth = 1080.0f;
inline constexpr float kReferenceHeight = 1920.0f;

// A screen-space canvas with the portrait reference resolution (1080 x 1920),
// and the event system if the scene has none yet. On wider windows the canvas keeps the
// reference's height and grows in width; on longer phones it keeps the width.
engine::GameObject* MakeCanvas(engine::World& world, const std::string& name, int sortOrder = 0);

// A rectangle stretched over `area` of its parent, with an offset of
// `inset` canvas units on every side (negative grows it).
engine::RectTransform* Element(engine::World& world, const std::string& name,
                               engine::Transform* parent, Area area = {}, float inset = 0.0f);
engine::RectTransform* ElementAt(engine::World& world, const std::string& name,
                                 engine::Transform* parent, Spot spot);
// A plain coloured rectangle; it catches the pointer unless `catchesPointer` is false.
engine::Image* Panel(engine::World& world, const std::string& name, engine::Transform* parent,
                     Area area, glm::vec4 color);
engine::Image* PanelAt(engine::World& world, const std::string& name, engine::Transform* parent,
                       Spot spot, glm::vec4 color, bool catchesPointer = true);
// Centred text that lets the pointer through.
engine::Text* Label(engine::World& world, const std::string& name, engine::Transform* parent,
                    Area area, const std::string& text, float fontSize, glm::vec4 color);
engine::Text* LabelAt(engine::World& world, const std::string& name, engine::Transform* parent,
                      Spot spot, const std::string& text, float fontSize, glm::vec4 color);
// Text over the 3D view with a plate of paper behind it, so it reads on sky and ground alike.
// The plate is the label's parent, named `name` + "Plate".
engine::Text* ReadableLabel(engine::World& world, const std::string& name,
                            engine::Transform* parent, Spot spot, const std::string& text,
                            float fontSize);
// A coloured button with a centred caption; the caption is its child `name` + "Text". While
// it is not interactable it shows the theme's disabled grey (as does an IconButton).
engine::Button* CaptionButton(engine::World& world, const std::string& name,
                              engine::Transform* parent, Area area, const std::string& caption,
                              glm::vec4 color, float fontSize = 54.0f,
                              engine::Text** captionOut = nullptr,
                              glm::vec4 textColor = glm::vec4(1.0f));
engine::Button* CaptionButtonAt(engine::World& world, const std::string& name,
                                engine::Transform* parent, Spot spot, const std::string& caption,
                                glm::vec4 color, float fontSize = 54.0f,
                                engine::Text** captionOut = nullptr,
                                glm::vec4 textColor = glm::vec4(1.0f));
// A button showing a picture (tinted by `iconColor`) on a plate of `color`.
engine::Button* IconButton(engine::World& world, const std::string& name, engine::Transform* parent,
                           Spot spot, std::shared_ptr<engine::Texture2D> icon, glm::vec4 color,
                           glm::vec4 iconColor);
// Makes a label read over the 3D view: white letters with a dark rim of `width` canvas units
// and, with `panel`, a dark panel behind the lines.
void Readable(engine::Text* text, float width = 5.0f, bool panel = false);
// A horizontal slider with a fill and a round handle.
engine::Slider* ProgressSlider(engine::World& world, const std::string& name,
                               engine::Transform* parent, Area area, glm::vec4 back, glm::vec4 fill,
                               glm::vec4 handle, bool interactable);

// A card: a framed plate for one item of a list or grid. Returns the inner plate, whose
// children are the card's content.
engine::Image* Card(engine::World& world, const std::string& name, engine::Transform* parent,
                    Area area, glm::vec4 color);
// A column of equal rows: every active child becomes a row `rowHeight` high and as wide as the
// list, one under the other from the top, `spacing` apart. Rows are made with Element (any
// area; the list places them).
engine::GridLayoutGroup* List(engine::World& world, const std::string& name,
                              engine::Transform* parent, Area area, float rowHeight,
                              float width = 820.0f, float spacing = 24.0f);
// A grid of equal cells, `columns` to a row, filled from the upper left.
engine::GridLayoutGroup* Grid(engine::World& world, const std::string& name,
                              engine::Transform* parent, Area area, glm::vec2 cellSize, int columns,
                              glm::vec2 spacing = {24.0f, 24.0f});

// One row of a settings list: the caption on the left and an on/off switch on the right. The
// row is named `name` + "Row"; the switch is the toggle `name`.
engine::Toggle* ToggleRow(engine::World& world, const std::string& name, engine::Transform& list,
                          const std::string& caption);

// The coin balance: a coin and the amount beside it. Returns the amount's text.
engine::Text* Balance(engine::World& world, const std::string& name, engine::Transform* parent,
                      Spot spot, float fontSize = 54.0f);

// A canvas this wide or wider (canvas units; the reference is 1080) is a wide window: a
// landscape phone or a desktop window, with room for a column of desk beside the board.
inline constexpr float kWideCanvasWidth = 2000.0f;

// Moves a piece to `wide` (its parent's anchor point, offset and size) while its canvas is a wide
// window, and back to where it was built (anchors, pivot, position and size) otherwise. Buttons
// that stand at the bottom middle of a phone go to the sides in landscape this way.
void PlaceWhenWide(engine::GameObject& piece, Spot wide);
// The same for a piece that only a wide window has room for: it is drawn (its graphics enabled)
// while the canvas is wide, and not at all otherwise.
void ShowWhenWide(engine::GameObject& piece, Spot wide);
// Whether `rect`'s canvas is a wide window (see kWideCanvasWidth).
bool IsWide(const engine::RectTransform& rect);

// Keeps a piece made for `size` canvas units whole inside its parent: where the parent is
// smaller (a wide window), the piece and its children are scaled down together.
void KeepInside(engine::GameObject& piece, glm::vec2 size);

// Pictures drawn by the game at start, white on clear (tint them with the piece's colour).
std::shared_ptr<engine::Texture2D> CoinIcon();
std::shared_ptr<engine::Texture2D> GearIcon();
std::shared_ptr<engine::Texture2D> ShieldIcon();

// The pieces of a screen: the root (full window, with the backdrop that takes the pointer),
// the panel in the middle, its title, its close button and the body below the title.
struct ScreenParts {
    engine::GameObject* root = nullptr;
    engine::Image* panel = nullptr;
    engine::Text* title = nullptr;
    engine::Button* close = nullptr;
    engine::Transform* body = nullptr;
};
// A screen's frame under `canvas` (a screens canvas): the backdrop, a panel of `size` canvas
// units in the middle (smaller where the window is, so it stays whole on the screen), the
// title at its top and the close button "X" (named `name` + "Close") in its upper right. The
// root is named `name` and is active; make it inactive once the screen's pieces are in.
ScreenParts MakeScreen(engine::World& world, const std::string& name, engine::Transform& canvas,
                       const std::string& title, glm::vec2 size);
// Gives a screen made by MakeScreen a panel of `size` canvas units instead, still kept whole
// inside the window (a screen that takes another shape in a wide window).
void ResizeScreen(const ScreenParts& parts, glm::vec2 size);
// The close button and the back key close `screen`.
void BindClose(const ScreenParts& parts, UIScreen* screen);

}  // namespace uikit
