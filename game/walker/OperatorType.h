#pragma once

// Who drives a walker: the player's drawings or a bot operator.
enum class OperatorType {
    Human = 0,
    Bot = 1,
};
