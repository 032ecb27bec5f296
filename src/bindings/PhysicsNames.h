#pragma once
// The physics driver on Bullet under the name scripts know it by: games call
// NewtonDynamicsPhysicsDriver:Create(), so the table keeps that name.
#include "physics/bullet/BulletPhysicsDriver.h"

using NewtonDynamicsPhysicsDriver = BulletPhysicsDriver;
