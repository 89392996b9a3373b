/*
 * Turns status codes into fixed strings for logs; the pointers refer to string literals, so
 * callers must not free them.
 */
#include "engine/services/GameServices.h"

namespace engine {

const char* ToString(SignInStatus status) {
    switch (status) {
        case SignInStatus::Success:
            return "Success";
        case SignInStatus::InternalError:
            return "InternalError";
        case SignInStatus::Canceled:
            return "Canceled";
    }
    // Reached only by a value outside the enum, such as a cast integer. With no default case,
    // compilers can warn when a new enumerator lacks a name.
    return "Unknown";
}

const char* ToString(SavedGameRequestStatus status) {
    switch (status) {
        case SavedGameRequestStatus::Success:
            return "Success";
        case SavedGameRequestStatus::TimeoutError:
            return "TimeoutError";
        case SavedGameRequestStatus::InternalError:
            return "InternalError";
        case SavedGameRequestStatus::AuthenticationError:
            return "AuthenticationError";
        case SavedGameRequestStatus::BadInputError:
            return "BadInputError";
    }
    return "Unknown";
}

}  // namespace engine
