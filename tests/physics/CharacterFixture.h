#pragma once
#include "physics/BulletFixture.h"
#include "physics/bullet/BulletCharacterController.h"

// A Bullet world with characters: pivots of mass 1 in character mode.
class CharacterWorldTest : public BulletWorldTest
{
protected:
    // A character whose feet stand at position.
    Pivot* Character(const Vec3& position)
    {
        Pivot* pivot = Pivot::Create();
        pivot->SetPosition(position, true);
        pivot->SetMass(1);
        pivot->SetPhysicsMode(Entity::CharacterPhysics);
        return pivot;
    }

    static BulletCharacterController* ControllerOf(Entity* entity)
    {
        return static_cast<BulletCharacterController*>(entity->controller.Get());
    }

    // A static box: centre, size, then pitch, yaw and roll in degrees.
    Pivot* Block(const Vec3& centre, const Vec3& size, const Vec3& rotation = Vec3())
    {
        return Place(Shape::Box(0, 0, 0, rotation.x, rotation.y, rotation.z, size.x, size.y, size.z), centre, 0);
    }

    // Steps while the character walks forward (+z at angle 0) at speed.
    void Walk(Entity* character, float speed, int steps, float angle = 0)
    {
        for (int n = 0; n < steps; ++n)
        {
            character->SetInput(angle, speed);
            Steps(1);
        }
    }

    // Where the controller has put the feet.
    static Vec3 Feet(Entity* character) { return ControllerOf(character)->matrix.GetTranslation(); }
};
