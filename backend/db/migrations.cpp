// The migration list. Texts live one per file under db/migrations/; this file only orders them.
#include "db/migrations.h"

#include "db/migrations/migration_texts.h"

namespace velmor::db {

// Pairs each migration's name with its SQL text; the runner walks this array front to back and
// stops at the first failure. Position alone sets the order: the numbers in the names are never
// parsed, so the gaps at 005, 008 and 035 have no effect. A name is looked up in `_migrations`, so
// a renamed entry would count as new and run again. Append new entries at the end and raise
// kMigrationCount with them: an extra entry beyond 36 does not compile, while a count set too high
// leaves a trailing entry with empty name and text. run_migrations also compares this array's
// address and size before using the prebuilt image.
const std::array<Migration, kMigrationCount> MIGRATIONS = {
    Migration{"001_initial_schema", migration_texts::kMigration001},
    Migration{"002_local_management", migration_texts::kMigration002},
    Migration{"003_local_versions", migration_texts::kMigration003},
    Migration{"004_local_audit_events", migration_texts::kMigration004},
    Migration{"006_local_skill_pack_applications", migration_texts::kMigration006},
    Migration{"007_local_sync_recovery", migration_texts::kMigration007},
    Migration{"009_local_claim_owner", migration_texts::kMigration009},
    Migration{"010_local_skill_scan_state", migration_texts::kMigration010},
    Migration{"011_drop_tool_config_memory", migration_texts::kMigration011},
    Migration{"012_drop_skill_pack_set", migration_texts::kMigration012},
    Migration{"013_drop_market_tables", migration_texts::kMigration013},
    Migration{"014_local_baseline_workspace", migration_texts::kMigration014},
    Migration{"015_local_semver_version_no", migration_texts::kMigration015},
    Migration{"016_local_clear_orphan_baselines", migration_texts::kMigration016},
    Migration{"017_drop_official_market_provenance", migration_texts::kMigration017},
    Migration{"018_sync_job_scope", migration_texts::kMigration018},
    Migration{"019_disable_automatic_sync_jobs", migration_texts::kMigration019},
    Migration{"020_domain_state_constraints", migration_texts::kMigration020},
    Migration{"021_local_library", migration_texts::kMigration021},
    Migration{"022_local_library_target_model", migration_texts::kMigration022},
    Migration{"023_drop_legacy_claims", migration_texts::kMigration023},
    Migration{"024_drop_legacy_baselines", migration_texts::kMigration024},
    Migration{"025_project_deployment_uniqueness", migration_texts::kMigration025},
    Migration{"026_drop_deploy_mode_preference", migration_texts::kMigration026},
    Migration{"027_skill_icon_provenance", migration_texts::kMigration027},
    Migration{"028_strip_verbatim_path_prefix", migration_texts::kMigration028},
    Migration{"029_library_skill_attributions", migration_texts::kMigration029},
    Migration{"030_skill_display_metadata", migration_texts::kMigration030},
    Migration{"031_library_skill_tags", migration_texts::kMigration031},
    Migration{"032_skill_icon_staging", migration_texts::kMigration032},
    Migration{"033_library_skill_listing_sync", migration_texts::kMigration033},
    Migration{"034_library_rel_path", migration_texts::kMigration034},
    Migration{"036_system_asset_cache", migration_texts::kMigration036},
    Migration{"037_normalize_deployment_paths", migration_texts::kMigration037},
    Migration{"038_normalize_project_root", migration_texts::kMigration038},
    Migration{"039_creator_workspace_attributions", migration_texts::kMigration039},
};

}  // namespace velmor::db
