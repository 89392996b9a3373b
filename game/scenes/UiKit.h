#pragma once

#include <glm/glm.hpp>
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
}  // namespace engine

// Small builders for the game's canvas screens. Areas are anchor rectangles in
// fractions of the parent (0,0 bottom left, 1,1 top right).
namespace uikit {

struct Area {
    glm::vec2 min{0.0f};
    glm::vec2 max{1.0f};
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
engine::Image* Panel(engine::World& world, const std::string& name, engine::Transform* parent,
                     Area area, glm::vec4 color);
engine::Text* Label(engine::World& world, const std::string& name, engine::Transform* parent,
                    Area area, const std::string& text, float fontSize, glm::vec4 color);
// A coloured button with a centred caption; the caption is its child "Text".
engine::Button* CaptionButton(engine::World& world, const std::string& name,
                              engine::Transform* parent, Area area, const std::string& caption,
                              glm::vec4 color, float fontSize = 54.0f,
                              engine::Text** captionOut = nullptr);
// A horizontal slider with a fill and a round handle.
engine::Slider* ProgressSlider(engine::World& world, const std::string& name,
                               engine::Transform* parent, Area area, glm::vec4 back, glm::vec4 fill,
                               glm::vec4 handle, bool interactable);

}  // namespace uikit
