/*
 * Builds the cancel outcome from a default one, setting kind and purpose.
 */
#include "KivCapture/OverlayOutcome.h"

OverlayOutcome OverlayOutcome::cancel(const OverlayPurpose& purpose)
{
    OverlayOutcome outcome;
    outcome.kind = Kind::cancel();
    outcome.purpose = purpose;
    return outcome;
}
