#pragma once

namespace engine {
class Transform;
}
class DWalker;

// The race as the walkers see it. The walkers ask it where they stand and tell it when their
// legs are on; the race controller answers. The walker library owns this, so a walker never
// reaches up into the race: the race controller enters itself as Refs::walkerRace.
class WalkerRace {
  public:
    virtual ~WalkerRace() = default;

    // The walker in a slot (1: the player's, 2 and 3: the bots'), or null.
    virtual DWalker* WalkerInSlot(int slot) const = 0;
    virtual void SetWalkerInSlot(int slot, DWalker* walker) = 0;
    // How many walkers this level races (1 to 3).
    virtual int WalkerCount() const = 0;
    // Before the countdown: walkers are still getting ready.
    virtual bool WaitingForWalkers() const = 0;
    // From the start to the end of the race.
    virtual bool Racing() const = 0;
    // After the end of the race.
    virtual bool Over() const = 0;
    // A walker has its first legs on.
    virtual void WalkerReady(DWalker* walker) = 0;
    // Below this height a walker has fallen off the course.
    virtual float BottomLine() const = 0;
    // The walker furthest along, or null.
    virtual DWalker* Leader() = 0;
    // The draws the level's bots share: the first bot's body colour and recording (0 until the
    // first bot draws).
    virtual int& FirstBotColour() = 0;
    virtual int& FirstBotRecording() = 0;
};

// The camera rig as the walkers see it: the player's walker has it follow its body, and shakes
// it on a hard landing. The rig enters itself as Refs::walkerCamera.
class WalkerCamera {
  public:
    virtual ~WalkerCamera() = default;
    virtual void LockOntoTarget(engine::Transform* t) = 0;
    virtual void RequestShake(float duration, float amount) = 0;
};

// The race and the camera rig of the scene loaded now, or null.
WalkerRace* CurrentWalkerRace();
WalkerCamera* CurrentWalkerCamera();
