// Texts of the application shell: start-up failures and its log records.
#pragma once

#include <string_view>

namespace velmor::msg {

// These texts carry `{}` placeholders that are filled in order, so the number and order of the
// arguments at a call must match the text.
inline constexpr std::string_view kResolveAppDataFailed = "failed to resolve app data dir: {}";
// The path comes first and the cause second.
inline constexpr std::string_view kCreateLibraryRootFailed = "failed to create library root {}: {}";
// The counts go in as rolled back, finished, refused, waiting. They look alike to the compiler, so
// a swapped pair would only show as a wrong log record.
inline constexpr std::string_view kRecoveredPendingWork =
    "interrupted work: {} rolled back, {} finished, {} refused, {} waiting";
inline constexpr std::string_view kCleanOrphanedBackupsFailed =
    "failed to clean orphaned library backups: {}";
inline constexpr std::string_view kReconciledSpaceCopies =
    "reconciled space copies: removed {} missing entities, {} broken links";
inline constexpr std::string_view kReconcileSpaceCopiesFailed =
    "failed to reconcile space copies: {}";
inline constexpr std::string_view kRecoverTargetsFailed =
    "failed to recover interrupted deployment targets: {}";
// Arguments 2, 1, 0, 3 read as 2 put back, 1 finished, 0 unfinished removed and 3 left.
inline constexpr std::string_view kRecoveredTargets =
    "recovered deployment targets: {} put back, {} finished, {} unfinished removed, {} left";
inline constexpr std::string_view kLibraryCopyLeftovers =
    "{} unfinished copies into the library to be removed after start-up";
inline constexpr std::string_view kRemovedIndexTemporaries =
    "removed {} unfinished index file writes";
inline constexpr std::string_view kCleanStagingFailed =
    "failed to clean orphaned library staging: {}";
inline constexpr std::string_view kStarted = "Velmor started, data dir: {}";

}  // namespace velmor::msg
