#pragma once

// The constraint solver the physics world runs: Bullet's sequential impulse
// solver with its rows worked four lanes at a time (SSE2 on x86-64, SIMD128 on
// WebAssembly) or, elsewhere, in plain floats laid out for the compiler;
// RowLanes.h picks the path.
//
// Bullet builds its SSE rows only on Windows and macOS; elsewhere every
// contact, friction and joint row goes through its scalar reference code,
// which is about a fifth of a walker step. These rows compute exactly what the
// scalar ones compute: the same products, the dot products summed in the same
// order, the same clamps, so a step gives the same bits to the last one. Only
// the three components of each vector are worked; the fourth lane of a solver
// body's velocities is left as it was, as the scalar code leaves it.

#include <BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h>

#include <memory>
#include <vector>

namespace engine {

// Which solver the physics worlds made from now on get: ours, or Bullet's own
// (the same bits, slower), to check ours against or to rule it out on a new
// target. The INKSTRIDE_SOLVER environment variable set to "bullet" chooses
// Bullet's at start-up; worlds already made keep the solver they have.
enum class ConstraintSolverChoice { Rows, Bullet };
void ChooseConstraintSolver(ConstraintSolverChoice choice);
ConstraintSolverChoice ChosenConstraintSolver();

// A new solver of the chosen kind, for a new physics world.
std::unique_ptr<btSequentialImpulseConstraintSolver> MakeConstraintSolver();

// One row with both limits (joint rows and friction): solves it against the
// two bodies' velocity changes, applies the impulse and returns the residual
// Bullet's iteration loop compares, as Bullet's scalar row does.
btScalar SolveRowGeneric(btSolverBody& bodyA, btSolverBody& bodyB, const btSolverConstraint& row);

// One row with a lower limit only (a contact's normal row).
btScalar SolveRowLowerLimit(btSolverBody& bodyA, btSolverBody& bodyB,
                            const btSolverConstraint& row);

// Bullet's sequential impulse solver with the rows above. Bullet puts its own
// rows back whenever the solver mode changes (at the first solve, too), so
// they are installed again after every setup, before any row is solved.
class RowSolver : public btSequentialImpulseConstraintSolver {
  public:
    RowSolver();

  protected:
    btScalar solveGroupCacheFriendlySetup(btCollisionObject** bodies, int numBodies,
                                          btPersistentManifold** manifolds, int numManifolds,
                                          btTypedConstraint** constraints, int numConstraints,
                                          const btContactSolverInfo& info,
                                          btIDebugDraw* debugDrawer) override;
    // One pass over every row in Bullet's order, with the rows above inlined.
    btScalar solveSingleIteration(int iteration, btCollisionObject** bodies, int numBodies,
                                  btPersistentManifold** manifolds, int numManifolds,
                                  btTypedConstraint** constraints, int numConstraints,
                                  const btContactSolverInfo& info,
                                  btIDebugDraw* debugDrawer) override;

  private:
    void InstallRows();
    // Reorders one pool's rows so that rows on different bodies follow each
    // other, keeping every body's own rows in Bullet's order.
    void Interleave(const btConstraintArray& rows, btAlignedObjectArray<int>& order);

    // The rows of one solve in the order they are solved, with their bodies
    // and the scale of their residual worked out once rather than each pass.
    struct ScheduledRow {
        btSolverConstraint* row;
        btSolverBody* a;
        btSolverBody* b;
        double residualScale;
    };
    void Schedule();
    // True when Bullet added solver bodies (and may have moved them) since.
    bool ScheduleStale() const;

    std::vector<int> bodyWave_, rowWave_, waveStart_, sorted_;
    std::vector<ScheduledRow> jointRows_, contactRows_, frictionRows_;
    const btSolverBody* scheduledBodies_ = nullptr;
    int scheduledBodyCount_ = 0;
    bool scheduled_ = false;
};

}  // namespace engine
