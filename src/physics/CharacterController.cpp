/*
 * Keeps the part of a character that needs no physics library: its input, placement and list
 * membership. Input may wake a sleeping controller and is stored on it, while Sleep and
 * SetPosition leave the navigation agent to hooks that the implementation supplies.
 */
#include "physics/CharacterController.h"

#include <cmath>

#include "physics/Shape.h"

namespace {
// Inputs at or below these leave an asleep controller asleep.
const float WakeInput = 0.01f;
const float WakeTurn = 0.05f;  // degrees
}

std::mutex CharacterController::wakelock;

CharacterController::~CharacterController()
{
    // DropAgent cannot be called here, because the derived part that implements it is already
    // gone.
    LeaveWorldList();
}

void CharacterController::Sleep()
{
    asleep = true;
    DropAgent();
}

Mat4 CharacterController::Interpolate(float fraction)
{
    // Only the position is blended; the rotation is that of the current matrix. Going from x 2 to
    // x 6, a fraction of 0.25 gives 3.
    Mat4 placed = matrix;
    placed.t = Vec4(prevmatrix.t.x + (matrix.t.x - prevmatrix.t.x) * fraction,
                    prevmatrix.t.y + (matrix.t.y - prevmatrix.t.y) * fraction,
                    prevmatrix.t.z + (matrix.t.z - prevmatrix.t.z) * fraction, 1);
    return placed;
}

void CharacterController::SetInput(float newangle, float move, float strafe, float jump, bool crouch,
                                   float acceleration, float deceleration, bool detail)
{
    float facing = newangle + FacingOffset();
    // The turn is measured against the previous angle, so this test must come before facing is
    // stored.
    if (asleep && (std::fabs(move) > WakeInput || std::fabs(strafe) > WakeInput || std::fabs(jump) > WakeInput ||
                   std::fabs(angle - facing) > WakeTurn))
        Wake();
    detailed = detail;
    maxacceleration = acceleration;
    maxdeceleration = deceleration;
    angle = facing;
    input.x = strafe;
    input.z = move;
    // A pending 5 survives a later 0, so a jump given between two steps is not lost.
    input.y = std::fmax(input.y, jump);
    crouched = crouch;
}

void CharacterController::SetPosition(float x, float y, float z)
{
    prevmatrix.t = Vec4(x, y, z, 1);
    matrix.t = Vec4(x, y, z, 1);
    PlaceAgent();
}

void CharacterController::LeaveWorldList()
{
    if (worldlist != nullptr) worldlist->Erase(this);
    worldlist = nullptr;
}
