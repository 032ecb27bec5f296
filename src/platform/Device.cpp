/*
 * Defines the orientation shared by the whole program, landscape until set.
 */
#include "platform/Device.h"

int Device::orientation = Device::Landscape;
