// The values the wizard keeps with the run-time libraries outside a shell conversation:
// the device library's system code and trace switch, and the status library's progress
// and line type under the wizard's own index. Callers never reach the entry tables.
#pragma once

#include <cstdint>

// The device library's code for the operating system (0 and 99: not supported).
int32_t DeviceLibraryOsType();
// Switches the device library's own trace file on (debug mode).
void TraceDeviceLibrary();
// The wizard's progress and the line type kept from an earlier run.
int32_t ReadWizardProgress();
int32_t ReadSavedLineType();
// The wizard has finished: progress "finished", and the line type for the next run.
// The library's answers are not looked at (traced in debug mode).
void RecordWizardFinished(int32_t lineType);
