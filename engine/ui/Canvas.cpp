/*
 * Keeps the list of enabled canvases and fits root canvases to the screen. The scale comes from an
 * enabled CanvasScaler on the same object, otherwise it is 1; size() divides the screen by it and
 * UpdateRoot() writes it into the transform, so both agree for a given screen size.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/render/Screen.h"

namespace engine {

// Blending logarithms makes halving and doubling cancel out. With a 1080 x 1920 reference, a 540 x
// 1920 screen gives logs -1 and 0: a match of 0.5 yields 2^-0.5, about 0.71, while Expand takes
// the smaller, 0.5.
float CanvasScaler::ScaleFor(int screenWidth, int screenHeight) const {
    // The floor keeps the scale above zero, because size() divides by it.
    if (uiScaleMode == ScaleMode::ConstantPixelSize) return std::max(scaleFactor, 1e-4f);
    const float rw = std::max(referenceResolution.x, 1.0f),
                rh = std::max(referenceResolution.y, 1.0f);
    const float logW = std::log2(std::max(screenWidth, 1) / rw);
    const float logH = std::log2(std::max(screenHeight, 1) / rh);
    if (screenMatchMode == ScreenMatchMode::Expand) return std::exp2(std::min(logW, logH));
    const float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    return std::exp2(logW + (logH - logW) * m);
}

bool Canvas::isRootCanvas() const {
    // Canvases sit at the top of the hierarchy almost always; look further only when not.
    for (Transform* p = transform().parent(); p; p = p->parent())
        if (p->gameObject().GetComponent<Canvas>()) return false;
    return true;
}

namespace {
std::vector<Canvas*> g_enabled;
}

const std::vector<Canvas*>& Canvas::enabledCanvases() {
    return g_enabled;
}

void Canvas::OnEnable() {
    g_enabled.push_back(this);
}

void Canvas::OnDisable() {
    std::erase(g_enabled, this);
}

const CanvasScaler* Canvas::Scaler() const {
    // Looked up again only when the object's components change.
    const size_t count = gameObject().components().size();
    // The count starts at the largest size_t, so the first call does the lookup.
    if (count != scalerLookupCount_ || scaler_.IsDestroyed()) {
        scaler_.Reset(gameObject().GetComponent<CanvasScaler>());
        scalerLookupCount_ = count;
    }
    return scaler_.Get();
}

float Canvas::scaleFactor() const {
    if (const CanvasScaler* s = Scaler(); s && s->enabled())
        return s->ScaleFor(Screen::width(), Screen::height());
    return 1.0f;
}

glm::vec2 Canvas::size() const {
    const float s = scaleFactor();
    return {Screen::width() / s, Screen::height() / s};
}

void Canvas::UpdateRoot() {
    if (!isRootCanvas()) return;
    const float s = scaleFactor();
    Transform& t = transform();
    const glm::vec3 position(Screen::width() * 0.5f, Screen::height() * 0.5f, 0.0f);
    if (t.localPosition() != position) t.SetLocalPosition(position);
    if (t.localScale() != glm::vec3(s, s, 1.0f)) t.SetLocalScale({s, s, 1.0f});
    if (t.localRotation() != glm::quat(1, 0, 0, 0)) t.SetLocalRotation(glm::quat(1, 0, 0, 0));
}

}  // namespace engine
