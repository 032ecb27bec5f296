// The skinning pose of a model root: its bones feed a surface's skinning,
// which fills the root's bone matrix list.
#include "graphics/SkinningPose.h"
#include "graphics/Surface.h"
#include "scene/SceneFixture.h"

TEST_F(SceneTest, SkinningFillsTheModelRootsBoneMatrixList)
{
    Pivot* root = Pivot::Create();
    root->SetPosition(0, 0, 5);
    Bone* bone = Bone::Create(root);
    bone->SetPosition(1, 0, 5, true);
    bone->inversebindmatrix.SetTranslation(-1, 0, 0);
    // Bone number 0 registers with its root; number 1 has no bone, so its entry stays the identity.
    root->bones = {nullptr, nullptr};
    bone->boneindex = 0;
    bone->RegisterBones(root);

    SkinningPose pose = root->GetSkinningPose();
    ASSERT_EQ(2u, pose.bones.size());
    EXPECT_EQ(&bone->mat, pose.bones[0].matrix);
    EXPECT_EQ(nullptr, pose.bones[1].matrix);
    ExpectVec3Near(Vec3(0, 0, 5), pose.matrix.GetTranslation());

    graphics.driver->apilevel = 400;
    Ref<Surface> surface = Ref<Surface>::Adopt(Surface::Create());
    surface->AddVertex(0, 0, 0);
    surface->UpdateSkinning(pose);
    ASSERT_EQ(32u, root->bonematrices.size());
    // In the root's space the bone sits at its bind pose: the identity.
    ExpectMat4Near(Mat4(), Mat4(&root->bonematrices[0]));
    ExpectMat4Near(Mat4(), Mat4(&root->bonematrices[16]));

    bone->SetPosition(1, 2, 5, true);
    surface->UpdateSkinning(root->GetSkinningPose());
    ExpectVec3Near(Vec3(0, 2, 0), Mat4(&root->bonematrices[0]).GetTranslation());

    // A destroyed bone leaves its number: the vertices it moved go back to the model's space.
    bone->Release();
    ASSERT_EQ(nullptr, root->bones[0]);
    surface->UpdateSkinning(root->GetSkinningPose());
    ASSERT_EQ(32u, root->bonematrices.size());
    ExpectMat4Near(Mat4(), Mat4(&root->bonematrices[0]));
    root->Release();
}
