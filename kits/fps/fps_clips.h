// The rig's own animation clips, made in code.
//
// On the weapon pivot (the rig's own Animation): "RifleSprinting" and
// "PistolSprinting", the weapon swung low and across for a run (the weapon
// plays them forward into the sprint and backward out of it; they hold
// their ends).
//
// On the main camera: "CameraReloadMP5", "CameraReloadAK47",
// "CameraReloadPistol", "CameraReloadSingle", "Reload", "CameraSwitch",
// "CameraMeleeSwingLeft" and "CameraMeleeSwingRight": kicks and rolls of
// the view written to the camera control's CameraYawAmt, CameraPitchAmt
// and CameraRollAmt (degrees of push per frame at 60 per second, which the
// camera eases back out); each plays once.
#pragma once

namespace eng {
class Animation;
}

namespace kit {

void add_sprint_clips(eng::Animation& pivot);
void add_camera_clips(eng::Animation& camera);

}  // namespace kit
