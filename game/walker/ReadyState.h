#pragma once

// Whether a walker has reported itself ready to race (its first legs mounted
// before the race started). It changes once, from NotReady to Ready.
enum class ReadyState {
    NotReady = 0,
    Ready = 1,
};
