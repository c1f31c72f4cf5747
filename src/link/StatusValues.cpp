/*
 * Passes each request to LinkTransport as a pointer to the library entry wanted, plus its
 * arguments, and hands the answer back unchanged. Progress and line type are read and written
 * under the same WizardStatusIndex.
 */
#include "link/StatusValues.h"

#include "link/Transport.h"
#include "state/ReportLog.h"
#include "state/WizardState.h"

int32_t DeviceLibraryOsType() { return LinkTransport().Device(&DeviceLibraryEntries::QlnGetOsVersion); }

void TraceDeviceLibrary() { LinkTransport().Device(&DeviceLibraryEntries::QlnTelnet_DebugMode, 1); }

int32_t ReadWizardProgress() { return LinkTransport().Status(&StatusLibraryEntries::VxtGetProgress, WizardStatusIndex); }

int32_t ReadSavedLineType() { return LinkTransport().Status(&StatusLibraryEntries::VxtGetAppInfo, WizardStatusIndex); }

// The two stores are independent: the line type is written even when storing the progress answered
// 0, the failure value.
void RecordWizardFinished(int32_t lineType) {
    if (LinkTransport().Status(&StatusLibraryEntries::VxtSetProgress, WizardStatusIndex, ProgressFinished) == 0) {
        TraceIgnoredFailure("VxtSetProgress: the finished state was not stored");
    }
    if (LinkTransport().Status(&StatusLibraryEntries::VxtSetAppInfo, WizardStatusIndex, lineType) == 0) {
        TraceIgnoredFailure("VxtSetAppInfo: the line type was not stored");
    }
}
