// The SQL texts of the migrations, one file each under db/migrations/.
#pragma once

#include <string_view>

namespace velmor::db::migration_texts {

// Gives the migration texts external linkage so that other sources can use them by name. A const
// at namespace scope is otherwise private to its source file, which is why the definitions repeat
// extern. Each number matches its migration name, but 005, 008 and 035 are not declared, so a
// number is not a position in a list.
extern const std::string_view kMigration001;  // 001_initial_schema
extern const std::string_view kMigration002;  // 002_local_management
extern const std::string_view kMigration003;  // 003_local_versions
extern const std::string_view kMigration004;  // 004_local_audit_events
extern const std::string_view kMigration006;  // 006_local_skill_pack_applications
extern const std::string_view kMigration007;  // 007_local_sync_recovery
extern const std::string_view kMigration009;  // 009_local_claim_owner
extern const std::string_view kMigration010;  // 010_local_skill_scan_state
extern const std::string_view kMigration011;  // 011_drop_tool_config_memory
extern const std::string_view kMigration012;  // 012_drop_skill_pack_set
extern const std::string_view kMigration013;  // 013_drop_market_tables
extern const std::string_view kMigration014;  // 014_local_baseline_workspace
extern const std::string_view kMigration015;  // 015_local_semver_version_no
extern const std::string_view kMigration016;  // 016_local_clear_orphan_baselines
extern const std::string_view kMigration017;  // 017_drop_official_market_provenance
extern const std::string_view kMigration018;  // 018_sync_job_scope
extern const std::string_view kMigration019;  // 019_disable_automatic_sync_jobs
// Deletes baselines with a NULL or blank identity field before the copy, because the new NOT NULL
// columns would reject the NULLs.
extern const std::string_view kMigration020;  // 020_domain_state_constraints
extern const std::string_view kMigration021;  // 021_local_library
extern const std::string_view kMigration022;  // 022_local_library_target_model
extern const std::string_view kMigration023;  // 023_drop_legacy_claims
extern const std::string_view kMigration024;  // 024_drop_legacy_baselines
extern const std::string_view kMigration025;  // 025_project_deployment_uniqueness
extern const std::string_view kMigration026;  // 026_drop_deploy_mode_preference
extern const std::string_view kMigration027;  // 027_skill_icon_provenance
// The UNC prefix is replaced first: '\\?\UNC\srv\s' becomes '\\srv\s', whereas stripping '\\?\'
// first would leave 'UNC\srv\s'.
extern const std::string_view kMigration028;  // 028_strip_verbatim_path_prefix
extern const std::string_view kMigration029;  // 029_library_skill_attributions
extern const std::string_view kMigration030;  // 030_skill_display_metadata
extern const std::string_view kMigration031;  // 031_library_skill_tags
extern const std::string_view kMigration032;  // 032_skill_icon_staging
extern const std::string_view kMigration033;  // 033_library_skill_listing_sync
// Existing skills take their slug as rel_path, which cannot collide because slug was unique until
// then.
extern const std::string_view kMigration034;  // 034_library_rel_path
extern const std::string_view kMigration036;  // 036_system_asset_cache
// The length test spares 'C:\' with its three characters, while 'C:\a\' becomes 'C:\a'.
extern const std::string_view kMigration037;  // 037_normalize_deployment_paths
extern const std::string_view kMigration038;  // 038_normalize_project_root
// Rebuilds the table because SQLite cannot alter a CHECK in place; the indexes fall with the old
// table and are created again after the rename.
extern const std::string_view kMigration039;  // 039_creator_workspace_attributions

}  // namespace velmor::db::migration_texts
