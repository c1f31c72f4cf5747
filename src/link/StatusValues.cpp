#include "link/StatusValues.h"

#include "link/Binding.h"
#include "state/ReportLog.h"
#include "state/WizardState.h"

int32_t DeviceLibraryOsType() { return Qln.QlnGetOsVersion(); }

void TraceDeviceLibrary() { Qln.QlnTelnet_DebugMode(1); }

int32_t ReadWizardProgress() { return Vxt.VxtGetProgress(WizardStatusIndex); }

int32_t ReadSavedLineType() { return Vxt.VxtGetAppInfo(WizardStatusIndex); }

void RecordWizardFinished(int32_t lineType) {
    if (Vxt.VxtSetProgress(WizardStatusIndex, ProgressFinished) == 0) {
        TraceIgnoredFailure("VxtSetProgress: the finished state was not stored");
    }
    if (Vxt.VxtSetAppInfo(WizardStatusIndex, lineType) == 0) {
        TraceIgnoredFailure("VxtSetAppInfo: the line type was not stored");
    }
}
