#include "engine/physics/RowSolver.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/physics/RowLanes.h"

namespace engine {

namespace {

// a * b + c, rounded once where Bullet's rows fuse and twice elsewhere.
inline float MulAdd(float a, float b, float c) {
#if INKSTRIDE_ROW_FUSED_MULTIPLY_ADD
    return std::fma(a, b, c);
#else
    return a * b + c;  // never contracted: this file is built with -ffp-contract=off
#endif
}

// The impulse a row asks for before its limits: Bullet subtracts the two
// bodies' shares one after the other.
inline float RowImpulse(const btSolverConstraint& c, float applied, float speedA, float speedB) {
    float delta = MulAdd(-applied, c.m_cfm, c.m_rhs);
    delta = MulAdd(-speedA, c.m_jacDiagABInv, delta);
    return MulAdd(-speedB, c.m_jacDiagABInv, delta);
}

#if INKSTRIDE_ROW_LANES_SCALAR

// (x * x' + y * y') + z * z', as btVector3::dot sums it (with y's product
// first where the two adds fuse).
inline float Dot(const btVector3& a, const btVector3& b) {
    return MulAdd(a.z(), b.z(), MulAdd(a.x(), b.x(), a.y() * b.y()));
}

inline void RowSpeeds(const btSolverConstraint& c, const btVector3& linA, const btVector3& angA,
                      const btVector3& linB, const btVector3& angB, float& speedA, float& speedB) {
    speedA = Dot(c.m_contactNormal1, linA) + Dot(c.m_relpos1CrossNormal, angA);
    speedB = Dot(c.m_contactNormal2, linB) + Dot(c.m_relpos2CrossNormal, angB);
}

// body.v += (n * invMass) * impulse * linearFactor and
// body.w += angular * (impulse * angularFactor), for bodies that move; the
// fourth components stay as they are.
inline void Apply(btSolverBody& body, const btVector3& normal, const btVector3& angular,
                  float impulse, btVector3& lin, btVector3& ang) {
    if (!body.m_originalBody) return;
    for (int k = 0; k < 3; ++k) {
        lin.m_floats[k] = MulAdd(normal.m_floats[k] * body.m_invMass.m_floats[k] * impulse,
                                 body.m_linearFactor.m_floats[k], lin.m_floats[k]);
        ang.m_floats[k] = MulAdd(angular.m_floats[k], impulse * body.m_angularFactor.m_floats[k],
                                 ang.m_floats[k]);
    }
}

#else

using rowlanes::Load;

// Both bodies' velocity change along the row: the four products worked at
// once, summed as btVector3::dot sums them.
inline void RowSpeeds(const btSolverConstraint& c, const btVector3& linA, const btVector3& angA,
                      const btVector3& linB, const btVector3& angB, float& speedA, float& speedB) {
    rowlanes::PairedDots(rowlanes::Mul(Load(c.m_contactNormal1), Load(linA)),
                         rowlanes::Mul(Load(c.m_relpos1CrossNormal), Load(angA)),
                         rowlanes::Mul(Load(c.m_contactNormal2), Load(linB)),
                         rowlanes::Mul(Load(c.m_relpos2CrossNormal), Load(angB)), speedA, speedB);
}

// body.v += (n * invMass) * impulse * linearFactor and
// body.w += angular * (impulse * angularFactor), for bodies that move.
inline void Apply(btSolverBody& body, const btVector3& normal, const btVector3& angular,
                  float impulse, btVector3& lin, btVector3& ang) {
    using rowlanes::Mul;
    if (!body.m_originalBody) return;
    const rowlanes::Lanes i = rowlanes::Splat(impulse);
    const rowlanes::Lanes dv =
        Mul(Mul(Mul(Load(normal), Load(body.m_invMass)), i), Load(body.m_linearFactor));
    const rowlanes::Lanes dw = Mul(Load(angular), Mul(i, Load(body.m_angularFactor)));
    rowlanes::StoreXyz(lin, rowlanes::Add(Load(lin), dv));
    rowlanes::StoreXyz(ang, rowlanes::Add(Load(ang), dw));
}

#endif

// Bullet scales the residual in double precision (its literal is 1.).
inline double ResidualScale(const btSolverConstraint& c) {
    return 1. / static_cast<double>(c.m_jacDiagABInv);
}

// One row, with both limits or with the lower one only.
template <bool kUpperLimit>
__attribute__((always_inline)) inline btScalar SolveRow(btSolverBody& bodyA, btSolverBody& bodyB,
                                                        const btSolverConstraint& c,
                                                        double residualScale) {
    float speedA, speedB;
    RowSpeeds(c, bodyA.m_deltaLinearVelocity, bodyA.m_deltaAngularVelocity,
              bodyB.m_deltaLinearVelocity, bodyB.m_deltaAngularVelocity, speedA, speedB);
    const float applied = c.m_appliedImpulse;
    float delta = RowImpulse(c, applied, speedA, speedB);
    const float sum = applied + delta;
    if (sum < c.m_lowerLimit) {
        delta = c.m_lowerLimit - applied;
        c.m_appliedImpulse = c.m_lowerLimit;
    } else if (kUpperLimit && sum > c.m_upperLimit) {
        delta = c.m_upperLimit - applied;
        c.m_appliedImpulse = c.m_upperLimit;
    } else {
        c.m_appliedImpulse = sum;
    }
    Apply(bodyA, c.m_contactNormal1, c.m_angularComponentA, delta, bodyA.m_deltaLinearVelocity,
          bodyA.m_deltaAngularVelocity);
    Apply(bodyB, c.m_contactNormal2, c.m_angularComponentB, delta, bodyB.m_deltaLinearVelocity,
          bodyB.m_deltaAngularVelocity);
    return static_cast<btScalar>(static_cast<double>(delta) * residualScale);
}

}  // namespace

btScalar SolveRowGeneric(btSolverBody& bodyA, btSolverBody& bodyB, const btSolverConstraint& c) {
    return SolveRow<true>(bodyA, bodyB, c, ResidualScale(c));
}

btScalar SolveRowLowerLimit(btSolverBody& bodyA, btSolverBody& bodyB, const btSolverConstraint& c) {
    return SolveRow<false>(bodyA, bodyB, c, ResidualScale(c));
}

namespace {

ConstraintSolverChoice FromEnvironment() {
    const char* v = std::getenv("INKSTRIDE_SOLVER");
    return v && std::strcmp(v, "bullet") == 0 ? ConstraintSolverChoice::Bullet
                                              : ConstraintSolverChoice::Rows;
}

std::atomic<ConstraintSolverChoice>& Choice() {
    static std::atomic<ConstraintSolverChoice> choice{FromEnvironment()};
    return choice;
}

}  // namespace

void ChooseConstraintSolver(ConstraintSolverChoice choice) {
    Choice().store(choice);
}

ConstraintSolverChoice ChosenConstraintSolver() {
    return Choice().load();
}

std::unique_ptr<btSequentialImpulseConstraintSolver> MakeConstraintSolver() {
    if (ChosenConstraintSolver() == ConstraintSolverChoice::Bullet)
        return std::make_unique<btSequentialImpulseConstraintSolver>();
    return std::make_unique<RowSolver>();
}

RowSolver::RowSolver() {
    InstallRows();
}

void RowSolver::InstallRows() {
    m_resolveSingleConstraintRowGeneric = SolveRowGeneric;
    m_resolveSingleConstraintRowLowerLimit = SolveRowLowerLimit;
}

btScalar RowSolver::solveGroupCacheFriendlySetup(btCollisionObject** bodies, int numBodies,
                                                 btPersistentManifold** manifolds, int numManifolds,
                                                 btTypedConstraint** constraints,
                                                 int numConstraints,
                                                 const btContactSolverInfo& info,
                                                 btIDebugDraw* debugDrawer) {
    const btScalar result = btSequentialImpulseConstraintSolver::solveGroupCacheFriendlySetup(
        bodies, numBodies, manifolds, numManifolds, constraints, numConstraints, info, debugDrawer);
    InstallRows();
    // A shuffled order starts from Bullet's own, so it is left as Bullet made it.
    if ((info.m_solverMode & SOLVER_RANDMIZE_ORDER) == 0) {
        Interleave(m_tmpSolverNonContactConstraintPool, m_orderNonContactConstraintPool);
        Interleave(m_tmpSolverContactConstraintPool, m_orderTmpConstraintPool);
        Interleave(m_tmpSolverContactFrictionConstraintPool, m_orderFrictionConstraintPool);
    }
    Schedule();
    return result;
}

void RowSolver::Schedule() {
    scheduledBodies_ = m_tmpSolverBodyPool.size() > 0 ? &m_tmpSolverBodyPool[0] : nullptr;
    scheduledBodyCount_ = m_tmpSolverBodyPool.size();
    jointRows_.clear();
    contactRows_.clear();
    frictionRows_.clear();
    // Bullet's orders are only as long as their pools after a full setup (its
    // contact order is twice as long when it makes two friction directions);
    // anything else takes Bullet's own pass.
    scheduled_ =
        m_orderNonContactConstraintPool.size() == m_tmpSolverNonContactConstraintPool.size() &&
        m_orderTmpConstraintPool.size() == m_tmpSolverContactConstraintPool.size() &&
        m_orderFrictionConstraintPool.size() == m_tmpSolverContactFrictionConstraintPool.size();
    if (!scheduled_) return;
    const auto fill = [this](btConstraintArray& rows, const btAlignedObjectArray<int>& order,
                             std::vector<ScheduledRow>& out) {
        for (int k = 0; k < order.size(); ++k) {
            btSolverConstraint& row = rows[order[k]];
            out.push_back({&row, &m_tmpSolverBodyPool[row.m_solverBodyIdA],
                           &m_tmpSolverBodyPool[row.m_solverBodyIdB], ResidualScale(row)});
        }
    };
    fill(m_tmpSolverNonContactConstraintPool, m_orderNonContactConstraintPool, jointRows_);
    fill(m_tmpSolverContactConstraintPool, m_orderTmpConstraintPool, contactRows_);
    fill(m_tmpSolverContactFrictionConstraintPool, m_orderFrictionConstraintPool, frictionRows_);
}

bool RowSolver::ScheduleStale() const {
    const btSolverBody* first = m_tmpSolverBodyPool.size() > 0 ? &m_tmpSolverBodyPool[0] : nullptr;
    return first != scheduledBodies_ || m_tmpSolverBodyPool.size() != scheduledBodyCount_;
}

// Gives each row a wave: one past the last wave of a row on either of its
// moving bodies. Rows of one wave share no moving body, and each body meets
// its rows in the order Bullet gave them, so sorting the rows by wave (stable)
// changes no result: a row reads and writes only its own two bodies' velocity
// changes (a body that does not move is never written). The fixed ground and
// the walkers' separate hinges then leave several rows' arithmetic in flight
// at once instead of one row waiting on the last.
void RowSolver::Interleave(const btConstraintArray& rows, btAlignedObjectArray<int>& order) {
    const int n = order.size();
    if (n < 3 || n != rows.size()) return;
    const int numBodies = m_tmpSolverBodyPool.size();
    bodyWave_.assign(static_cast<size_t>(numBodies), 0);
    rowWave_.resize(static_cast<size_t>(n));
    int waves = 0;
    for (int k = 0; k < n; ++k) {
        const btSolverConstraint& row = rows[order[k]];
        const int a = row.m_solverBodyIdA, b = row.m_solverBodyIdB;
        const bool movesA = m_tmpSolverBodyPool[a].m_originalBody != nullptr;
        const bool movesB = m_tmpSolverBodyPool[b].m_originalBody != nullptr;
        int wave = 0;
        if (movesA) wave = bodyWave_[static_cast<size_t>(a)];
        if (movesB) wave = std::max(wave, bodyWave_[static_cast<size_t>(b)]);
        rowWave_[static_cast<size_t>(k)] = wave;
        if (movesA) bodyWave_[static_cast<size_t>(a)] = wave + 1;
        if (movesB) bodyWave_[static_cast<size_t>(b)] = wave + 1;
        waves = std::max(waves, wave + 1);
    }
    if (waves == n) return;  // one chain: nothing to interleave
    waveStart_.assign(static_cast<size_t>(waves) + 1, 0);
    for (int k = 0; k < n; ++k)
        ++waveStart_[static_cast<size_t>(rowWave_[static_cast<size_t>(k)]) + 1];
    for (int w = 0; w < waves; ++w)
        waveStart_[static_cast<size_t>(w) + 1] += waveStart_[static_cast<size_t>(w)];
    sorted_.resize(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k)
        sorted_[static_cast<size_t>(
            waveStart_[static_cast<size_t>(rowWave_[static_cast<size_t>(k)])]++)] = order[k];
    for (int k = 0; k < n; ++k)
        order[k] = sorted_[static_cast<size_t>(k)];
}

btScalar RowSolver::solveSingleIteration(int iteration, btCollisionObject** bodies, int numBodies,
                                         btPersistentManifold** manifolds, int numManifolds,
                                         btTypedConstraint** constraints, int numConstraints,
                                         const btContactSolverInfo& info,
                                         btIDebugDraw* debugDrawer) {
    if (ScheduleStale()) Schedule();
    // Shuffled or interleaved row orders, two friction directions and rolling
    // friction take Bullet's own pass (with these rows all the same); the world
    // never asks for them.
    if ((info.m_solverMode &
         (SOLVER_RANDMIZE_ORDER | SOLVER_INTERLEAVE_CONTACT_AND_FRICTION_CONSTRAINTS |
          SOLVER_USE_2_FRICTION_DIRECTIONS)) != 0 ||
        m_tmpSolverContactRollingFrictionConstraintPool.size() > 0 || !scheduled_) {
        return btSequentialImpulseConstraintSolver::solveSingleIteration(
            iteration, bodies, numBodies, manifolds, numManifolds, constraints, numConstraints,
            info, debugDrawer);
    }
    btScalar residual2 = 0.f;

    // Joint rows, each for as many iterations as its joint asks.
    for (const ScheduledRow& s : jointRows_) {
        if (iteration < s.row->m_overrideNumSolverIterations) {
            const btScalar r = SolveRow<true>(*s.a, *s.b, *s.row, s.residualScale);
            residual2 = btMax(residual2, r * r);
        }
    }
    if (iteration >= info.m_numIterations) return residual2;

    // Joints that solve themselves (none of the engine's do).
    for (int j = 0; j < numConstraints; ++j) {
        if (!constraints[j]->isEnabled()) continue;
        const int a = getOrInitSolverBody(constraints[j]->getRigidBodyA(), info.m_timeStep);
        const int b = getOrInitSolverBody(constraints[j]->getRigidBodyB(), info.m_timeStep);
        constraints[j]->solveConstraintObsolete(m_tmpSolverBodyPool[a], m_tmpSolverBodyPool[b],
                                                info.m_timeStep);
    }
    if (ScheduleStale()) Schedule();

    // Every contact's normal row, then every friction row, whose limits follow
    // the impulse its contact pushes with.
    for (const ScheduledRow& s : contactRows_) {
        const btScalar r = SolveRow<false>(*s.a, *s.b, *s.row, s.residualScale);
        residual2 = btMax(residual2, r * r);
    }
    for (const ScheduledRow& s : frictionRows_) {
        btSolverConstraint& row = *s.row;
        const btScalar pushed =
            m_tmpSolverContactConstraintPool[row.m_frictionIndex].m_appliedImpulse;
        if (pushed > btScalar(0)) {
            row.m_lowerLimit = -(row.m_friction * pushed);
            row.m_upperLimit = row.m_friction * pushed;
            const btScalar r = SolveRow<true>(*s.a, *s.b, row, s.residualScale);
            residual2 = btMax(residual2, r * r);
        }
    }
    return residual2;
}

}  // namespace engine
