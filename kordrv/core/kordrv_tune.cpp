/*
 * Pure arithmetic behind the Tune page's controls, with no window calls: slider rounding, the log
 * fill percentage, the log button's state change and the reset poll's stop test. PressLogButton
 * takes the open result that the caller gets from a successful open or from
 * ClassifyLogOpenFailure.
 */
#include "kordrv/core/kordrv_tune.h"

#include "shared/text_format.h"
#include "kordrv/core/kordrv_ids.h"
#include "kordrv/core/kordrv_log.h"

#include "shared/drv_block.h"

namespace kordrv
{

using namespace kortext;

std::uint32_t RoundRefreshPeriod(int thumbPosition)
{
    if (thumbPosition <= kSliderMin)
        return 0;
    if (thumbPosition >= kSliderMax)
        return static_cast<std::uint32_t>(kSliderMax);
    // Example: 149 gives (149 + 50) / 100 * 100 = 100, 150 gives 200 and 960 gives 1000.
    const int rounded = (thumbPosition + kSliderTick / 2) / kSliderTick * kSliderTick;
    return static_cast<std::uint32_t>(rounded);
}

int SliderPositionForPeriod(std::uint32_t refreshPeriodMs)
{
    // No rounding is applied here: a stored 250 shows the thumb at 250.
    return refreshPeriodMs > static_cast<std::uint32_t>(kSliderMax)
               ? kSliderMax
               : static_cast<int>(refreshPeriodMs);
}

unsigned LogProgressPercent(std::uint32_t position, std::uint32_t limit)
{
    // 64-bit product: position x 100 does not fit 32 bits above 42 MB.
    const std::uint64_t percent =
        static_cast<std::uint64_t>(position) * 100u / EffectiveLogLimit(limit);
    if (percent > 100)
        return 100;
    // Example: 5000 bytes of a 1000000 limit is 0.5 %, which truncates to 0 and is raised to 1.
    if (position != 0 && percent < 1)
        return 1;
    return static_cast<unsigned>(percent);
}

LogOpenResult ClassifyLogOpenFailure(unsigned long systemError)
{
    const unsigned long kSharingViolation = 32; // ERROR_SHARING_VIOLATION
    const unsigned long kLockViolation = 33;    // ERROR_LOCK_VIOLATION
    return systemError == kSharingViolation || systemError == kLockViolation
               ? LogOpenResult::InUse
               : LogOpenResult::OtherFailure;
}

LogButtonOutcome PressLogButton(bool switchOn, LogOpenResult openResult)
{
    // Switching off also resets the position and offers "Start Log" again.
    if (switchOn)
        return LogButtonOutcome{false, true, IDS_START_LOG, false};
    switch (openResult) {
    case LogOpenResult::Opened:
    // A file held elsewhere turns logging on just like a successful open, and the position is
    // kept.
    case LogOpenResult::InUse:
        return LogButtonOutcome{true, false, IDS_STOP_LOG, false};
    case LogOpenResult::OtherFailure:
    default:
        return LogButtonOutcome{false, false, IDS_START_LOG, true};
    }
}

unsigned LogButtonCaptionId(bool monitorLogOpen)
{
    return monitorLogOpen ? IDS_STOP_LOG : IDS_START_LOG;
}

bool ResetWaitDone(std::int32_t result, std::uint32_t waitedMs)
{
    // Any result other than pending ends the wait at once, whatever time has passed.
    return result != kDrvCommandPending || waitedMs > kResetMaxWaitMs;
}

bool FormatResetResult(char* buf, std::size_t size, const char* format, std::int32_t result)
{
    // A result of 3 gives "Number of active connections closed : 3."
    const FormatArg args[] = {ArgU(static_cast<std::uint32_t>(result))};
    return FormatText(buf, size, format, args);
}

} // namespace kordrv
