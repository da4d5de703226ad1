/*
 * Runs the installation phases in a fixed order, from the pre-installation work to the finish;
 * creating the uninstaller, its key and the reboot marker each go through GuardStep.
 */
#include "installer/Pipeline.h"

#include "installer/FileCopy.h"
#include "installer/Finish.h"
#include "installer/Registration.h"
#include "installer/StepGuard.h"
#include "installer/WizardFlow.h"

[[noreturn]] void RunInstallation() {
    RunPreInstallation();
    RunFileCopyPhase();
    RunRegistrationSteps();
    GuardStep(CreateUninstaller, L"Crashed while creating the uninstaller.\r\n");
    GuardStep([] { WriteUninstallKey(); }, L"Crashed while writing the uninstall information.\r\n");
    GuardStep(WriteRebootMarker, nullptr);
    FinishInstallation();
}
