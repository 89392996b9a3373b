#include "engine/physics/RowSolver.h"

#include <emmintrin.h>

#include <algorithm>

namespace engine {

namespace {

inline __m128 Load(const btVector3& v) {
    return _mm_loadu_ps(v.m_floats);
}

// The x, y and z lanes of `sum` with the fourth lane of `old`: the scalar
// code adds component by component and never writes the fourth.
inline void StoreXyz(btVector3& v, __m128 sum) {
    const __m128 xyz = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
    const __m128 old = Load(v);
    _mm_storeu_ps(v.m_floats, _mm_or_ps(_mm_and_ps(xyz, sum), _mm_andnot_ps(xyz, old)));
}

// Both bodies' velocity change along the row: for each body
// (n.x * v.x + n.y * v.y) + n.z * v.z for the linear part, the same for the
// angular part, then the two added, as btVector3::dot sums them.
inline void RowSpeeds(const btSolverConstraint& c, const btVector3& linA, const btVector3& angA,
                      const btVector3& linB, const btVector3& angB, float& speedA, float& speedB) {
    const __m128 p = _mm_mul_ps(Load(c.m_contactNormal1), Load(linA));
    const __m128 q = _mm_mul_ps(Load(c.m_relpos1CrossNormal), Load(angA));
    const __m128 r = _mm_mul_ps(Load(c.m_contactNormal2), Load(linB));
    const __m128 s = _mm_mul_ps(Load(c.m_relpos2CrossNormal), Load(angB));
    // Transpose so that each lane holds one of the four products' x, y, z.
    const __m128 pqLo = _mm_unpacklo_ps(p, q);  // px qx py qy
    const __m128 rsLo = _mm_unpacklo_ps(r, s);  // rx sx ry sy
    const __m128 pqHi = _mm_unpackhi_ps(p, q);  // pz qz pw qw
    const __m128 rsHi = _mm_unpackhi_ps(r, s);  // rz sz rw sw
    const __m128 x = _mm_movelh_ps(pqLo, rsLo);
    const __m128 y = _mm_movehl_ps(rsLo, pqLo);
    const __m128 z = _mm_movelh_ps(pqHi, rsHi);
    const __m128 dots = _mm_add_ps(_mm_add_ps(x, y), z);  // p q r s
    const __m128 swapped = _mm_shuffle_ps(dots, dots, _MM_SHUFFLE(2, 3, 0, 1));
    const __m128 speeds = _mm_add_ps(dots, swapped);  // p+q q+p r+s s+r
    speedA = _mm_cvtss_f32(speeds);
    speedB = _mm_cvtss_f32(_mm_movehl_ps(speeds, speeds));
}

// body.v += (n * invMass) * impulse * linearFactor and
// body.w += angular * (impulse * angularFactor), for bodies that move.
inline void Apply(btSolverBody& body, const btVector3& normal, const btVector3& angular,
                  float impulse, btVector3& lin, btVector3& ang) {
    if (!body.m_originalBody) return;
    const __m128 i = _mm_set1_ps(impulse);
    const __m128 dv = _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(Load(normal), Load(body.m_invMass)), i),
                                 Load(body.m_linearFactor));
    const __m128 dw = _mm_mul_ps(Load(angular), _mm_mul_ps(i, Load(body.m_angularFactor)));
    StoreXyz(lin, _mm_add_ps(Load(lin), dv));
    StoreXyz(ang, _mm_add_ps(Load(ang), dw));
}

// The impulse a row asks for before its limits: Bullet subtracts the two
// bodies' shares one after the other.
inline float RowImpulse(const btSolverConstraint& c, float applied, float speedA, float speedB) {
    float delta = c.m_rhs - applied * c.m_cfm;
    delta -= speedA * c.m_jacDiagABInv;
    delta -= speedB * c.m_jacDiagABInv;
    return delta;
}

// Bullet scales the residual in double precision (its literal is 1.).
inline double ResidualScale(const btSolverConstraint& c) {
    return 1. / static_cast<double>(c.m_jacDiagABInv);
}

// One row, with both limits or with the lower one only.
template <bool kUpperLimit>
__attribute__((always_inline)) inline btScalar SolveRow(btSolverBody& bodyA, btSolverBody& bodyB,
                                                        const btSolverConstraint& c,
                                                        double residualScale) {
#ifdef ROWS_SCALAR
    float delta = c.m_rhs - c.m_appliedImpulse * c.m_cfm;
    const float speedA = c.m_contactNormal1.dot(bodyA.m_deltaLinearVelocity) +
                         c.m_relpos1CrossNormal.dot(bodyA.m_deltaAngularVelocity);
    const float speedB = c.m_contactNormal2.dot(bodyB.m_deltaLinearVelocity) +
                         c.m_relpos2CrossNormal.dot(bodyB.m_deltaAngularVelocity);
    delta -= speedA * c.m_jacDiagABInv;
    delta -= speedB * c.m_jacDiagABInv;
    const float applied = c.m_appliedImpulse;
#else
    float speedA, speedB;
    RowSpeeds(c, bodyA.m_deltaLinearVelocity, bodyA.m_deltaAngularVelocity,
              bodyB.m_deltaLinearVelocity, bodyB.m_deltaAngularVelocity, speedA, speedB);
    const float applied = c.m_appliedImpulse;
    float delta = RowImpulse(c, applied, speedA, speedB);
#endif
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
#ifdef ROWS_SCALAR
    bodyA.internalApplyImpulse(c.m_contactNormal1 * bodyA.internalGetInvMass(),
                               c.m_angularComponentA, delta);
    bodyB.internalApplyImpulse(c.m_contactNormal2 * bodyB.internalGetInvMass(),
                               c.m_angularComponentB, delta);
#else
    Apply(bodyA, c.m_contactNormal1, c.m_angularComponentA, delta, bodyA.m_deltaLinearVelocity,
          bodyA.m_deltaAngularVelocity);
    Apply(bodyB, c.m_contactNormal2, c.m_angularComponentB, delta, bodyB.m_deltaLinearVelocity,
          bodyB.m_deltaAngularVelocity);
#endif
    return static_cast<btScalar>(static_cast<double>(delta) * residualScale);
}

}  // namespace

btScalar SolveRowGeneric(btSolverBody& bodyA, btSolverBody& bodyB, const btSolverConstraint& c) {
    return SolveRow<true>(bodyA, bodyB, c, ResidualScale(c));
}

btScalar SolveRowLowerLimit(btSolverBody& bodyA, btSolverBody& bodyB, const btSolverConstraint& c) {
    return SolveRow<false>(bodyA, bodyB, c, ResidualScale(c));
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
