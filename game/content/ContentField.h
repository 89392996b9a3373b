/*
 * Wraps parsed JSON so that a read checks type and range, and a failure throws a ContentError with
 * the place. Document owns the JSON and the file name; Root gives the first Field, from which
 * operator[], Optional and At step down and extend the path. Fields hold plain pointers into the
 * Document, so it must stay alive and in place while they are used.
 */
#pragma once

// Reading content files field by field, with errors that name the file and the field
// ("content/walker.json: mainBody.mass: must be greater than 0 (is -1)"). Shared by the
// readers of game/content.

#include <fmt/format.h>

#include <cmath>
#include <glm/glm.hpp>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "game/content/ContentLoader.h"

namespace contentfield {

using nlohmann::json;

// Range for numbers whose reader gives none: one million either way.
constexpr float kHuge = 1.0e6f;

// Shortens a value for a message: text over 40 characters becomes its first 37 and three dots.
inline std::string Describe(const json& v) {
    std::string text = v.dump();
    if (text.size() > 40) text = text.substr(0, 37) + "...";
    return text;
}

// One value of a content file, with the path that names it in error messages.
class Field {
  public:
    Field(const json& value, const std::string* file, std::string path)
        : v_(&value), file_(file), path_(std::move(path)) {}

    [[noreturn]] void Fail(const std::string& problem) const {
        throw ContentError(*file_, path_, problem);
    }
    const std::string& path() const { return path_; }
    const json& raw() const { return *v_; }

    bool Has(const char* key) const { return v_->is_object() && v_->contains(key); }

    Field operator[](const char* key) const {
        RequireObject();
        auto it = v_->find(key);
        // For an absent key the child is bound to the shared null, so the error carries the full
        // path, as in "mainBody.mass: is missing".
        const Field child(it == v_->end() ? Null() : *it, file_, Join(key));
        if (it == v_->end()) child.Fail("is missing");
        return child;
    }
    // Only absence counts as optional. A key written as null still yields a Field, and its typed
    // read then fails.
    std::optional<Field> Optional(const char* key) const {
        RequireObject();
        auto it = v_->find(key);
        if (it == v_->end()) return std::nullopt;
        return Field(*it, file_, Join(key));
    }

    void RequireObject() const {
        if (!v_->is_object()) Fail("must be an object (is " + Describe(*v_) + ")");
    }
    // Refuses keys that the format does not know, so a misspelt field is not
    // silently ignored.
    void OnlyKeys(std::initializer_list<const char*> keys) const {
        RequireObject();
        for (auto it = v_->begin(); it != v_->end(); ++it) {
            bool known = false;
            for (const char* k : keys)
                known = known || it.key() == k;
            if (!known) Field(*it, file_, Join(it.key().c_str())).Fail("is not a known field");
        }
    }

    std::size_t Size() const {
        if (!v_->is_array()) Fail("must be a list (is " + Describe(*v_) + ")");
        return v_->size();
    }
    Field At(std::size_t i) const {
        // Called for its list check. The index is not checked, so callers must keep it below
        // Size().
        Size();
        return Field((*v_)[i], file_, path_ + "[" + std::to_string(i) + "]");
    }

    float Float(float lo = -kHuge, float hi = kHuge) const {
        if (!v_->is_number()) Fail("must be a number (is " + Describe(*v_) + ")");
        const double d = v_->get<double>();
        // Both bounds are included, and the test runs on the double before it is narrowed.
        if (!std::isfinite(d) || d < lo || d > hi)
            Fail(fmt::format("must be between {} and {} (is {})", lo, hi, d));
        return static_cast<float>(d);
    }
    // A number strictly greater than lo.
    float Positive(float hi = kHuge, float lo = 0.0f) const {
        const float f = Float(-kHuge, hi);
        // Tests the narrowed float, so 1e-50, which becomes 0, is refused as well.
        if (!(f > lo)) Fail(fmt::format("must be greater than {} (is {})", lo, f));
        return f;
    }
    long long Int(long long lo, long long hi) const {
        // A number written as 5.0 counts as a fraction in JSON and is refused.
        if (!v_->is_number_integer()) Fail("must be a whole number (is " + Describe(*v_) + ")");
        const long long n = v_->get<long long>();
        if (n < lo || n > hi) Fail(fmt::format("must be between {} and {} (is {})", lo, hi, n));
        return n;
    }
    bool Bool() const {
        if (!v_->is_boolean()) Fail("must be true or false (is " + Describe(*v_) + ")");
        return v_->get<bool>();
    }
    std::string String(bool allowEmpty = false) const {
        if (!v_->is_string()) Fail("must be a text (is " + Describe(*v_) + ")");
        std::string s = v_->get<std::string>();
        if (!allowEmpty && s.empty()) Fail("must not be empty");
        return s;
    }
    // A file named relative to the content folder, which it may not leave.
    std::string ContentPath() const {
        std::string s = String();
        if (!IsInsideContentFolder(s))
            Fail("must be a path inside the content folder (relative, without \"..\"; is " +
                 Describe(*v_) + ")");
        return s;
    }
    // The bounds hold for each component, and a bad one is named by index, as in "size[1]".
    template <int N>
    glm::vec<N, float> Vec(float lo = -kHuge, float hi = kHuge) const {
        if (!v_->is_array() || v_->size() != N)
            Fail(fmt::format("must be a list of {} numbers (is {})", N, Describe(*v_)));
        glm::vec<N, float> out;
        for (int i = 0; i < N; ++i)
            out[i] = At(static_cast<std::size_t>(i)).Float(lo, hi);
        return out;
    }
    glm::vec3 Vec3(float lo = -kHuge, float hi = kHuge) const { return Vec<3>(lo, hi); }
    glm::vec2 Vec2(float lo = -kHuge, float hi = kHuge) const { return Vec<2>(lo, hi); }
    // Every component strictly positive.
    glm::vec3 Size3() const {
        const glm::vec3 s = Vec3(-kHuge, kHuge);
        for (int i = 0; i < 3; ++i)
            if (!(s[i] > 0.0f)) At(static_cast<std::size_t>(i)).Fail("must be greater than 0");
        return s;
    }

  private:
    static const json& Null() {
        // Static, because a Field keeps the address of its value.
        static const json null;
        return null;
    }
    // Root fields have an empty parent path and so get no leading dot.
    std::string Join(const char* key) const { return path_.empty() ? key : path_ + "." + key; }

    const json* v_;
    const std::string* file_;
    std::string path_;
};

// A parsed file and the root field of it.
struct Document {
    // name must stay declared before doc: members are initialised in that order, and parsing doc
    // already reads name for its errors.
    Document(const std::string& text, std::string fileName)
        : name(std::move(fileName)), doc(ParseContentJson(text, name)) {}
    Field Root() const {
        Field root(doc, &name, "");
        if (!doc.is_object()) root.Fail("must hold a JSON object");
        return root;
    }
    std::string name;
    json doc;
};

}  // namespace contentfield
