/*
 * Turns a JSON input script into a list of events and plays that list into InputFeed as time
 * passes. LoadInputScript reads the bytes under a size bound and hands them to ParseInputScript,
 * which checks each event and sorts the list by time. ScriptPlayer::Poll then walks the list with
 * the cursor next_, so it relies on that order: it looks no further than the first event that is
 * not due. Waits add to delay_, which shifts the due time of what follows, and a non-empty error_
 * stops playback. Poll only queues input; InputFeed::ApplyFrame has to run afterwards for the game
 * to see it.
 */
#include "engine/input/ScriptPlayer.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/input/InputFeed.h"
#include "engine/platform/AtomicFile.h"

namespace engine {
namespace {

// 16 * 1048576 = 16777216 bytes. The TooLarge message in LoadInputScript spells this bound out as
// 16 MiB, so change both together.
constexpr std::size_t kMaxScriptBytes = 16u << 20;

struct TypeName {
    const char* name;
    ScriptEvent::Type type;
};
// Read in both directions: ParseInputScript looks up a type by name, and NameOf finds the name for
// messages. A new type needs a row here as well as its cases in the switches of ParseInputScript
// and Poll.
constexpr TypeName kTypes[] = {
    {"touch_down", ScriptEvent::Type::TouchDown},
    {"touch_move", ScriptEvent::Type::TouchMove},
    {"touch_up", ScriptEvent::Type::TouchUp},
    {"mouse_down", ScriptEvent::Type::MouseDown},
    {"mouse_move", ScriptEvent::Type::MouseMove},
    {"mouse_up", ScriptEvent::Type::MouseUp},
    {"click", ScriptEvent::Type::Click},
    {"key", ScriptEvent::Type::Key},
    {"wait", ScriptEvent::Type::Wait},
};

const char* NameOf(ScriptEvent::Type type) {
    for (const TypeName& t : kTypes)
        if (t.type == type) return t.name;
    return "?";
}

// The is_number test has to come first, because get<double> throws on a value that is not a
// number.
bool Finite(const nlohmann::json& v) {
    return v.is_number() && std::isfinite(v.get<double>());
}

}  // namespace

// Only the one-letter names are accepted in lower case; the longer ones must match exactly, so
// "escape" gives nothing.
std::optional<Key> KeyFromName(const std::string& name) {
    if (name == "P" || name == "p") return Key::P;
    if (name == "Escape" || name == "Back") return Key::Escape;
    if (name == "D" || name == "d") return Key::D;
    if (name == "Space") return Key::Space;
    if (name == "Return" || name == "Enter") return Key::Return;
    return std::nullopt;
}

// All or nothing: the first bad event rejects the whole script. An empty list is valid and gives
// an empty vector, which a player reports as finished from the start. *error is written only on
// failure, and may be null.
std::optional<std::vector<ScriptEvent>> ParseInputScript(const std::string& text,
                                                         std::string* error) {
    auto fail = [&](std::string why) -> std::optional<std::vector<ScriptEvent>> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    // With the last argument false, malformed text yields a discarded value instead of an
    // exception.
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded()) return fail("the script is not valid JSON");
    if (!doc.is_array()) return fail("the script must be a JSON list of events");
    std::vector<ScriptEvent> events;
    int number = 0;
    for (const auto& item : doc) {
        // Counted in the order of the text, before the sort below, so a message points to the
        // place where the author wrote the event.
        ++number;
        auto bad = [&](const std::string& why) {
            return fail(fmt::format("script event {}: {}", number, why));
        };
        if (!item.is_object()) return bad("is not an object");
        ScriptEvent e;
        e.number = number;
        // contains guards the lookup: item is const, and operator[] on a const object must not be
        // given a missing key.
        if (!item.contains("t") || !Finite(item["t"]) || item["t"].get<double>() < 0)
            return bad("needs a time \"t\" in seconds (a number >= 0)");
        e.t = item["t"].get<double>();
        if (!item.contains("type") || !item["type"].is_string()) return bad("needs a \"type\"");
        const std::string type = item["type"].get<std::string>();
        const auto it = std::find_if(std::begin(kTypes), std::end(kTypes),
                                     [&](const TypeName& t) { return type == t.name; });
        if (it == std::end(kTypes))
            return bad("has the unknown type \"" + type +
                       "\" (use touch_down, touch_move, touch_up, mouse_down, mouse_move, "
                       "mouse_up, click or key)");
        e.type = it->type;
        // A position is given whole or not at all; x alone is an error rather than a y of 0.
        const bool hasX = item.contains("x"), hasY = item.contains("y");
        if (hasX || hasY) {
            if (!hasX || !hasY || !Finite(item["x"]) || !Finite(item["y"]))
                return bad("needs both \"x\" and \"y\" as numbers");
            e.position = {item["x"].get<float>(), item["y"].get<float>()};
            e.hasPosition = true;
        }
        if (item.contains("on")) {
            if (!item["on"].is_string() || item["on"].get<std::string>().empty())
                return bad("\"on\" must be the name of a UI element");
            if (!e.hasPosition)
                return bad("\"on\" needs \"x\" and \"y\" as fractions of the element");
            if (e.position.x < 0.0f || e.position.x > 1.0f || e.position.y < 0.0f ||
                e.position.y > 1.0f)
                return bad("with \"on\", \"x\" and \"y\" are fractions from 0 to 1");
            e.on = item["on"].get<std::string>();
        }
        if (item.contains("finger")) {
            // The range is checked as long long, before the narrowing to int, so a huge number is
            // refused instead of wrapping into range. 1.0 is refused too, as it is not stored as
            // an integer.
            if (!item["finger"].is_number_integer() || item["finger"].get<long long>() < 0 ||
                item["finger"].get<long long>() > 9)
                return bad("\"finger\" must be a whole number from 0 to 9");
            e.finger = item["finger"].get<int>();
        }
        if (item.contains("button")) {
            if (!item["button"].is_number_integer() || item["button"].get<long long>() < 0 ||
                item["button"].get<long long>() > 2)
                return bad("\"button\" must be 0, 1 or 2");
            e.button = item["button"].get<int>();
        }
        switch (e.type) {
            case ScriptEvent::Type::TouchDown:
            case ScriptEvent::Type::TouchMove:
            case ScriptEvent::Type::TouchUp:
            case ScriptEvent::Type::MouseMove:
                if (!e.hasPosition)
                    return bad(std::string(NameOf(e.type)) + " needs \"x\" and \"y\"");
                break;
            case ScriptEvent::Type::Click:
            case ScriptEvent::Type::Wait:
                if (!item.contains("target") || !item["target"].is_string() ||
                    item["target"].get<std::string>().empty())
                    return bad(std::string(NameOf(e.type)) +
                               " needs a \"target\": the name of a UI element");
                e.target = item["target"].get<std::string>();
                // On a click a "timeout" is ignored; on a wait without one the default of
                // ScriptEvent stays.
                if (e.type == ScriptEvent::Type::Wait && item.contains("timeout")) {
                    if (!Finite(item["timeout"]) || item["timeout"].get<double>() <= 0 ||
                        item["timeout"].get<double>() > 3600)
                        return bad("\"timeout\" must be seconds above 0, at most 3600");
                    e.timeout = item["timeout"].get<double>();
                }
                break;
            case ScriptEvent::Type::Key: {
                if (!item.contains("key") || !item["key"].is_string())
                    return bad("key needs a \"key\" (P, Escape, D, Space or Return)");
                const auto k = KeyFromName(item["key"].get<std::string>());
                if (!k)
                    return bad("has the unknown key \"" + item["key"].get<std::string>() +
                               "\" (use P, Escape, D, Space or Return)");
                e.key = *k;
                break;
            }
            // mouse_down and mouse_up need nothing more: the button defaults to 0, and without a
            // position they act where the pointer already is.
            default:
                break;
        }
        events.push_back(std::move(e));
    }
    // Events play in time order; equal times keep the script's order.
    std::stable_sort(events.begin(), events.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.t < b.t; });
    return events;
}

std::optional<std::vector<ScriptEvent>> LoadInputScript(const std::string& path,
                                                        std::string* error) {
    // A script may be piped in; whatever it is, it is read within the bound.
    FileReadResult read = ReadUserFile(path, kMaxScriptBytes);
    if (read.status != FileReadStatus::Ok) {
        if (error) {
            if (read.status == FileReadStatus::TooLarge)
                *error = "the script file '" + path + "' is larger than 16 MiB";
            else if (read.status == FileReadStatus::NotRegular)
                *error = "the script '" + path + "' is not a file";
            else
                *error = "cannot open the script file '" + path + "'";
        }
        return std::nullopt;
    }
    // Collected locally so that the path can be put in front, as in "script 'a.json': script event
    // 3: ...", and so that a null error needs no special case in the parser.
    std::string why;
    auto events = ParseInputScript(std::string(read.bytes.begin(), read.bytes.end()), &why);
    if (!events && error) *error = "script '" + path + "': " + why;
    return events;
}

// The events must already be in time order, as ParseInputScript returns them. Either locator may
// be empty: names then simply are not found.
ScriptPlayer::ScriptPlayer(std::vector<ScriptEvent> events, Locator locate, RectLocator locateRect)
    : events_(std::move(events)), locate_(std::move(locate)), locateRect_(std::move(locateRect)) {}

// Tries the names from left to right and returns the first hit. For "NextButton|RetryButton" the
// bar is at 10, so the first try is substr(0, 10) and the second starts at 11 and runs to the end.
std::optional<glm::vec2> ScriptPlayer::LocateAny(const std::string& target) const {
    if (!locate_) return std::nullopt;
    size_t from = 0;
    for (;;) {
        const size_t bar = target.find('|', from);
        if (auto at = locate_(target.substr(from, bar == std::string::npos ? bar : bar - from)))
            return at;
        if (bar == std::string::npos) return std::nullopt;
        from = bar + 1;
    }
}

// Plays as many due events as it can in one call. Each early return leaves next_ on the current
// event, so a wait is tried again at the next call, while a failure ends playback because error_
// is not cleared here.
void ScriptPlayer::Poll(double now) {
    // The 1e-9 absorbs rounding: 0.1 + 0.2 comes out slightly above 0.3, and without it such an
    // event would miss a poll at 0.3.
    while (!failed() && next_ < events_.size() && events_[next_].t + delay_ <= now + 1e-9) {
        // A copy, since the position may be rewritten below while the stored event keeps its
        // fraction.
        ScriptEvent e = events_[next_];
        // The rectangle is looked up when the event plays, so it follows the element's current
        // place. A missing element fails at once; a wait placed before the event is what gives it
        // time to appear. With a rectangle at (100, 200) of size (400, 300), the fraction (0.5,
        // 0.25) becomes (300, 275).
        if (!e.on.empty()) {
            const auto r = locateRect_ ? locateRect_(e.on) : std::nullopt;
            if (!r) {
                error_ = fmt::format(
                    "script event {} ({} at {:.2f} s): there is no active UI element named '{}'",
                    e.number, NameOf(e.type), e.t, e.on);
                return;
            }
            e.position = glm::vec2(r->x, r->y) + e.position * glm::vec2(r->z, r->w);
        }
        switch (e.type) {
            case ScriptEvent::Type::Wait: {
                // Time since the wait fell due. For a wait at 2.5 whose element is found at 6.0
                // with no earlier delay, this is 3.5; delay_ becomes 3.5 and an event at 3.0 plays
                // at 6.5, still half a second after the wait. It can be just below zero through
                // the tolerance above, hence the max.
                const double waited = now - (e.t + delay_);
                if (LocateAny(e.target)) {
                    // The script's clock went on only up to the wait: later events move with it.
                    delay_ += std::max(0.0, waited);
                    break;
                }
                // Tested after the lookup, so an element found on a late poll still counts even
                // when the timeout has passed.
                if (waited > e.timeout) {
                    error_ = fmt::format(
                        "script event {} (wait at {:.2f} s): no active UI element named '{}' "
                        "came within {:g} s",
                        e.number, e.t, e.target, e.timeout);
                }
                return;  // still waiting: nothing after it plays yet
            }
            case ScriptEvent::Type::TouchDown:
                InputFeed::TouchDown(e.finger, e.position);
                break;
            case ScriptEvent::Type::TouchMove:
                InputFeed::TouchMove(e.finger, e.position);
                break;
            case ScriptEvent::Type::TouchUp:
                InputFeed::TouchUp(e.finger, e.position);
                break;
            case ScriptEvent::Type::MouseMove:
                InputFeed::MouseMove(e.position);
                break;
            case ScriptEvent::Type::MouseDown:
                // The move is queued first so that the press lands at the given position.
                if (e.hasPosition) InputFeed::MouseMove(e.position);
                InputFeed::MouseDown(e.button);
                break;
            case ScriptEvent::Type::MouseUp:
                if (e.hasPosition) InputFeed::MouseMove(e.position);
                InputFeed::MouseUp(e.button);
                break;
            case ScriptEvent::Type::Click: {
                // Unlike a wait, a click does not hold for its element: if none of the names is
                // found now, the script fails.
                const auto at = LocateAny(e.target);
                if (!at) {
                    error_ = fmt::format(
                        "script event {} (click at {:.2f} s): there is no active UI "
                        "element named '{}'",
                        e.number, e.t, e.target);
                    return;
                }
                // Down now, up in the next frame: a click as the player makes it.
                InputFeed::MouseMove(*at);
                InputFeed::MouseDown(0);
                InputFeed::MouseUp(0);
                break;
            }
            case ScriptEvent::Type::Key:
                // Both go in together; the feed holds the release back until the next frame, so
                // the game sees the key down for one frame.
                InputFeed::KeyDown(e.key);
                InputFeed::KeyUp(e.key);
                break;
        }
        ++next_;
    }
}

}  // namespace engine
