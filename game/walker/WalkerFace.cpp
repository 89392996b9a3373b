#include "game/walker/WalkerFace.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/geometry/Mesh.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/time/Time.h"
#include "game/frame/GameManager.h"
#include "game/walker/WalkerRace.h"

namespace {

// Sizes in the body's units (the body is 1.2 long, 0.8 tall and deep; it walks towards +x and the
// race camera sees its -z side).
// The eyes are ink ovals with a white glint: they read on a white body, on every skin and on
// every bot colour alike.
constexpr glm::vec3 kEye{0.075f, 0.105f, 0.04f};
constexpr glm::vec3 kGlint{0.026f, 0.026f, 0.014f};
constexpr float kLookReach = 0.03f;  // how far the eyes move with the gaze
constexpr float kFallSpeed = 4.5f;   // falling faster than this (units/s) widens the eyes
constexpr float kBlinkTime = 0.12f;

struct Looks {
    std::shared_ptr<engine::Mesh> ball = engine::Mesh::Sphere(1.0f, 5, 8);
    std::shared_ptr<engine::Mesh> arc = engine::Mesh::Arc(0.09f, 0.045f, 2.0f, 6);
    std::shared_ptr<engine::Mesh> smile = engine::Mesh::Arc(0.07f, 0.035f, 1.9f, 6);
    std::shared_ptr<engine::Material> white = [] {
        auto m = std::make_shared<engine::Material>("eye glint", glm::vec4(1.0f, 1.0f, 0.98f, 1));
        m->unlit = true;
        return m;
    }();
    std::shared_ptr<engine::Material> ink = [] {
        auto m = std::make_shared<engine::Material>("eye ink", glm::vec4(0.1f, 0.09f, 0.13f, 1));
        m->specular = 0.9f;
        m->shininess = 60.0f;
        return m;
    }();
};

const Looks& Shared() {
    static const Looks looks;
    return looks;
}

engine::GameObject* Part(engine::World& world, engine::Transform& parent, const char* name,
                         const std::shared_ptr<engine::Mesh>& mesh,
                         const std::shared_ptr<engine::Material>& material) {
    engine::GameObject* o = world.CreateObject(name, &parent);
    o->SetLayer(parent.gameObject().layer());
    o->AddComponent<engine::MeshFilter>()->mesh = mesh;
    o->AddComponent<engine::MeshRenderer>()->material = material;
    return o;
}

void ShowPart(const engine::Ref<engine::GameObject>& o, bool show) {
    if (!o) return;
    if (auto* r = o->GetComponent<engine::MeshRenderer>()) r->SetEnabled(show);
}

}  // namespace

WalkerFace* WalkerFace::Build(engine::GameObject& body, engine::Ref<engine::GameObject> crown,
                              std::uint32_t seed) {
    engine::World& world = body.world();
    const Looks& looks = Shared();
    auto* face = body.AddComponent<WalkerFace>();
    face->crown_ = crown;
    face->bodyLook_.Reset(body.GetComponent<engine::MeshRenderer>());
    face->bodyShape_.Reset(body.GetComponent<engine::MeshFilter>());
    face->random_ = seed * 2654435761u + 12345u;
    face->sides_[0] = {{0.0f, 0.0f, -1.0f}, {1.0f, 0.0f, 0.0f}, 0.0f};
    face->sides_[1] = {{1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, -90.0f};
    // On the flank the eyes sit towards the nose; on the nose they sit side by side.
    const glm::vec2 at[4] = {{0.16f, 0.08f}, {0.42f, 0.08f}, {-0.15f, 0.08f}, {0.15f, 0.08f}};
    for (int i = 0; i < 4; ++i) {
        Eye& e = face->eyes_[static_cast<std::size_t>(i)];
        e.side = i / 2;
        e.at = at[i];
        e.white.Reset(Part(world, body.transform(), "EyeGlint", looks.ball, looks.white));
        e.pupil.Reset(Part(world, body.transform(), "Eye", looks.ball, looks.ink));
        e.happy.Reset(Part(world, body.transform(), "EyeHappy", looks.arc, looks.ink));
    }
    for (auto& mouth : face->mouths_)
        mouth.Reset(Part(world, body.transform(), "Mouth", looks.smile, looks.ink));
    face->blinkIn_ = 1.0f + 3.0f * face->NextRandom();
    face->FitToBody();
    face->Place(0.0f);
    return face;
}

float WalkerFace::NextRandom() {
    // A small generator of its own (xorshift), so blinking never shifts the game's draws.
    random_ ^= random_ << 13;
    random_ ^= random_ >> 17;
    random_ ^= random_ << 5;
    return static_cast<float>(random_ & 0xffffffu) / static_cast<float>(0xffffff);
}

void WalkerFace::FitToBody() {
    // The face sits on the body's surface, whatever shape it is dressed in: the outermost vertex
    // under each feature gives its depth.
    engine::MeshFilter* filter = bodyShape_.Get();
    const engine::Mesh* mesh = filter ? filter->mesh.get() : nullptr;
    fittedTo_ = mesh;
    if (!mesh) return;
    auto surfaceAt = [mesh](const Side& side, glm::vec2 p) {
        float out = 0.0f, best = 1e9f;
        const glm::vec3 up(0.0f, 1.0f, 0.0f);
        for (const glm::vec3& v : mesh->vertices()) {
            const float o = glm::dot(v, side.out);
            if (o <= 0.0f) continue;
            const float d = glm::length(glm::vec2(glm::dot(v, side.across), glm::dot(v, up)) - p);
            if (d < best - 1e-3f || (d < best + 1e-3f && o > out)) {
                best = std::min(best, d);
                out = o;
            }
        }
        return out;
    };
    for (Eye& e : eyes_)
        e.surface = surfaceAt(sides_[static_cast<std::size_t>(e.side)], e.at);
    mouthSurface_[0] = surfaceAt(sides_[0], {0.29f, -0.12f});
    mouthSurface_[1] = surfaceAt(sides_[1], {0.0f, -0.12f});
}

void WalkerFace::OnFrame() {
    const float dt = engine::Time::deltaTime();
    const glm::vec3 p = transform().position();
    glm::vec3 velocity(0.0f);
    if (havePosition_ && dt > 1e-5f) velocity = (p - lastPosition_) / dt;
    lastPosition_ = p;
    havePosition_ = true;

    // Mood, most pressing first.
    const bool crowned = crown_ && crown_->activeInHierarchy();
    bool ended = over_;
    if (!ended) {
        const WalkerRace* race = CurrentWalkerRace();
        ended = race && race->Over();
    }
    // The leader wears the crown during the race too; the happy face is for the end.
    if ((ended && crowned) || (over_ && won_))
        mood_ = Mood::Won;
    else if (ended)
        mood_ = Mood::Lost;
    else if (velocity.y < -kFallSpeed)
        mood_ = Mood::Falling;
    else
        mood_ = Mood::Looking;

    // A hard stop of the fall is a landing: the body squashes and springs back.
    if (dt > 1e-5f) {
        const float stop = velocity.y - lastVy_;
        if (lastVy_ < -2.0f && stop > 2.0f) squashSpeed_ += std::min(stop, 12.0f) * 0.7f;
        lastVy_ = velocity.y;
        // A stiff, damped spring towards the stretch that the vertical speed asks for.
        const float rest = -std::clamp(std::abs(velocity.y) / 60.0f, 0.0f, 0.08f);
        const float step = std::min(dt, 1.0f / 30.0f);
        squashSpeed_ += (-(squash_ - rest) * 260.0f - squashSpeed_ * 11.0f) * step;
        squash_ = std::clamp(squash_ + squashSpeed_ * step, -0.15f, 0.3f);
    }

    // Eyes follow the motion, easing round; at rest they look ahead.
    glm::vec2 want(velocity.x, velocity.y * 0.6f);
    if (glm::length(want) < 0.4f) want = glm::vec2(1.0f, 0.0f);
    if (mood_ == Mood::Falling) want = glm::vec2(0.3f, -1.0f);
    if (mood_ == Mood::Lost) want = glm::vec2(0.2f, -1.0f);
    // Turned round by the angle (not blended), so a walker rolling back looks back too.
    const float from = std::atan2(gaze_.y, gaze_.x), to = std::atan2(want.y, want.x);
    float turn = to - from;
    while (turn > glm::pi<float>())
        turn -= glm::two_pi<float>();
    while (turn < -glm::pi<float>())
        turn += glm::two_pi<float>();
    const float a = from + turn * std::clamp(dt * 8.0f, 0.0f, 1.0f);
    gaze_ = glm::vec2(std::cos(a), std::sin(a));

    if (blinkLeft_ > 0.0f) {
        blinkLeft_ -= dt;
    } else if ((blinkIn_ -= dt) <= 0.0f) {
        blinkLeft_ = kBlinkTime;
        // Now and then a double blink.
        blinkIn_ = NextRandom() < 0.2f ? kBlinkTime + 0.12f : 1.2f + 3.0f * NextRandom();
    }
    Place(dt);
}

void WalkerFace::Place(float) {
    engine::MeshFilter* filter = bodyShape_.Get();
    if ((filter ? filter->mesh.get() : nullptr) != fittedTo_) FitToBody();
    engine::MeshRenderer* look = bodyLook_.Get();
    const bool shown = look && look->enabled();
    // The squash keeps the volume: flatter is wider.
    const glm::vec3 scale(1.0f + squash_ * 0.6f, 1.0f - squash_, 1.0f + squash_ * 0.6f);
    if (look) look->drawScale = scale;

    const bool happy = mood_ == Mood::Won;
    float open = 1.0f;
    if (blinking()) open = 0.12f;
    if (mood_ == Mood::Lost) open = 0.5f;
    const glm::vec3 up(0.0f, 1.0f, 0.0f);
    // The nose faces the end-of-race camera only; during the race only the flank is drawn.
    const bool over = mood_ == Mood::Won || mood_ == Mood::Lost;
    for (Eye& e : eyes_) {
        const Side& side = sides_[static_cast<std::size_t>(e.side)];
        const bool drawn = shown && (e.side == 0 || over);
        const glm::vec3 at = scale * (side.across * e.at.x + up * e.at.y + side.out * e.surface);
        // The eye's own axes: across, up, out.
        auto size = [&side](glm::vec3 s) {
            return glm::abs(side.across) * s.x + glm::vec3(0, s.y, 0) + glm::abs(side.out) * s.z;
        };
        // On the flank the eyes look along the motion; on the nose only up and down (the walker
        // looks at whoever is in front of it).
        const float ahead = e.side == 0 ? gaze_.x * kLookReach : 0.0f;
        const float lift = gaze_.y * kLookReach + (mood_ == Mood::Lost ? -0.02f : 0.0f);
        const glm::vec3 eyeAt = at + side.across * ahead + up * lift;
        const float wide = mood_ == Mood::Falling ? 1.25f : 1.0f;
        if (e.pupil) {
            e.pupil->transform().SetLocalPosition(eyeAt);
            e.pupil->transform().SetLocalScale(
                size({kEye.x * wide, kEye.y * wide * std::max(open, 0.12f), kEye.z}));
            ShowPart(e.pupil, drawn && !happy);
        }
        if (e.white) {
            e.white->transform().SetLocalPosition(eyeAt + side.across * (kEye.x * 0.3f * wide) +
                                                  up * (kEye.y * 0.35f * wide * open) +
                                                  side.out * (kEye.z * 0.8f));
            e.white->transform().SetLocalScale(size(kGlint * wide));
            ShowPart(e.white, drawn && !happy && !blinking() && mood_ != Mood::Lost);
        }
        if (e.happy) {
            e.happy->transform().SetLocalPosition(at + up * 0.02f + side.out * 0.02f);
            e.happy->transform().SetLocalEulerAngles(glm::vec3(0.0f, side.yaw, 0.0f));
            ShowPart(e.happy, drawn && happy);
        }
    }
    const glm::vec2 mouthAt[2] = {{0.29f, -0.12f}, {0.0f, -0.12f}};
    for (std::size_t i = 0; i < mouths_.size(); ++i) {
        const engine::Ref<engine::GameObject>& mouth = mouths_[i];
        if (!mouth) continue;
        const Side& side = sides_[i];
        mouth->transform().SetLocalPosition(scale *
                                            (side.across * mouthAt[i].x + up * mouthAt[i].y +
                                             side.out * (mouthSurface_[i] + 0.01f)));
        // A smile, turned over into a frown after a lost race, squeezed small into an "o" while
        // falling.
        const bool sad = mood_ == Mood::Lost;
        mouth->transform().SetLocalEulerAngles(glm::vec3(0.0f, side.yaw, sad ? 0.0f : 180.0f));
        const float s = mood_ == Mood::Falling ? 0.55f : (happy ? 1.3f : 1.0f);
        mouth->transform().SetLocalScale(glm::vec3(s));
        ShowPart(mouth, shown && (i == 0 || over));
    }
}
