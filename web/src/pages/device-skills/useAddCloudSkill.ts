// Adding a cloud skill of one of the user's spaces to this device from the device page: the
// dialog's tabs and items, the choice of targets when there are several, the install with the
// overwrite question, the toasts, and the preview of an item.
import { useCallback, useMemo, useRef, useState } from 'react';

import { sanitizeError } from '../../app/sanitizeError';
import { type CloudInstallTarget, installCloudSkill } from '../../cloud/installCloudSkill';
import type { CloudWorkspace } from '../../cloud/records';
import { activeTabId, type AddSkillCatalog, type AddSkillItem, addSkillItems, addSkillTabs } from '../../dialogs/add-skill/addSkillItems';
import { addSkillLoadOf } from '../../dialogs/add-skill/addSkillLoad';
import { settleInstall } from '../../dialogs/cloud-install/installOutcome';
import type { AgentInstance } from '../../host/records/scanRecords';
import type { TranslateFn } from '../../i18n/useI18n';
import type { ToastKind } from '../../kit/toastContext';
import type { DeviceSkillRecord } from '../../skills/deviceRecords';
import { useCloudSkillDetail } from '../../skills/detail/useCloudSkillDetail';

export interface AddCloudSkillContext {
  ownerUserId: string | null;
  workspaces: readonly CloudWorkspace[];
  catalog: AddSkillCatalog & {
    reconciliationReady: boolean;
    failedWorkspaces: ReadonlyMap<string, unknown>;
    refresh: () => Promise<void>;
  };
  workspacesLoading: boolean;
  workspacesError: unknown;
  reloadWorkspaces: () => Promise<void>;
  recordsInScope: readonly DeviceSkillRecord[];
  targetAgents: readonly AgentInstance[];
  project: string | null;
  agent: string | null;
  t: TranslateFn;
  showToast: (message: string, kind?: ToastKind) => unknown;
  rescan: () => Promise<unknown>;
  refresh: () => Promise<unknown> | void;
}

interface PendingInstall {
  item: AddSkillItem;
  targets: CloudInstallTarget[];
}

// Where an add goes: the selected project in project scope, else the agent targets (of the
// selected tool in tool scope).
export function addTargetsOf(ctx: Pick<AddCloudSkillContext, 'targetAgents' | 'project' | 'agent'>): CloudInstallTarget[] {
  if (ctx.project !== null) return [{ kind: 'project', key: ctx.project, projectRoot: ctx.project }];
  return ctx.targetAgents
    .filter((agent) => ctx.agent === null || agent.toolType === ctx.agent)
    .map((agent) => ({ kind: 'agent', key: agent.instanceId, agent }));
}

export function useAddCloudSkill(ctx: AddCloudSkillContext) {
  const { t, showToast } = ctx;
  const [open, setOpen] = useState(false);
  const [chosenTab, setChosenTab] = useState<string | null>(null);
  const [busySkillId, setBusySkillId] = useState<string | null>(null);
  const [choice, setChoice] = useState<{ item: AddSkillItem; targets: CloudInstallTarget[]; selected: ReadonlySet<string> } | null>(null);
  const [conflict, setConflict] = useState<PendingInstall | null>(null);
  const running = useRef(false);
  const latest = useRef(ctx);
  latest.current = ctx;

  const onPreviewFailed = useCallback((failure: unknown) => showToast(sanitizeError(failure, t('deviceSkills.addSkillFailed'), t), 'error'), [showToast, t]);
  const preview = useCloudSkillDetail(onPreviewFailed);
  const [previewItem, setPreviewItem] = useState<AddSkillItem | null>(null);

  const tabs = useMemo(() => addSkillTabs(ctx.workspaces, t('nav.personalSkills')), [ctx.workspaces, t]);
  const activeId = activeTabId(tabs, chosenTab);
  const linked = useMemo(
    () => new Set(ctx.recordsInScope.flatMap((record) => (record.library?.cloudSkillId ? [record.library.cloudSkillId] : []))),
    [ctx.recordsInScope],
  );
  const items = useMemo(() => addSkillItems(ctx.catalog, activeId, linked), [ctx.catalog, activeId, linked]);

  const [retrying, setRetrying] = useState(false);
  const load = addSkillLoadOf({
    activeTabId: activeId,
    catalogReady: ctx.catalog.reconciliationReady,
    failedWorkspaces: ctx.catalog.failedWorkspaces,
    workspacesLoading: ctx.workspacesLoading,
    workspacesError: ctx.workspacesError,
    retrying,
  });
  const failure =
    load.status === 'failed'
      ? sanitizeError(load.failure instanceof Error ? load.failure : new Error(String(load.failure)), t('errors.network'), t)
      : null;
  // Without spaces the list of spaces is what failed; otherwise the active space's catalogue.
  const retry = useCallback(async () => {
    setRetrying(true);
    try {
      await (activeId === null ? latest.current.reloadWorkspaces() : latest.current.catalog.refresh());
    } finally {
      setRetrying(false);
    }
  }, [activeId]);

  const install = useCallback(
    async ({ item, targets }: PendingInstall, overwrite: boolean) => {
      const { ownerUserId, workspaces } = latest.current;
      const version = item.latestVersion;
      if (version === null || running.current) return;
      running.current = true;
      setBusySkillId(item.skill.id);
      const name = item.skill.name;
      try {
        if (ownerUserId === null) throw new Error(t('deviceSkills.loginToAddSkill'));
        const workspace = workspaces.find((w) => w.id === item.workspaceId);
        const results = await installCloudSkill({
          ownerUserId,
          workspaceId: item.workspaceId,
          workspaceType: workspace?.workspaceType ?? 'personal',
          skillId: item.skill.id,
          skillSlug: item.skill.slug,
          version,
          targets,
          deviceName: t('deviceSkills.currentDevice'),
          confirmOverwrite: overwrite,
          listing: { name, description: item.skill.description, icon: item.skill.icon, version: version.versionNo, tags: item.skill.tags ?? [] },
        });
        const settled = settleInstall(name, results, overwrite);
        if (settled.kind === 'conflict') {
          setConflict({ item, targets });
          return;
        }
        setConflict(null);
        if (settled.kind !== 'error') {
          await latest.current.rescan().catch(() => undefined);
          void latest.current.refresh();
        }
        if (settled.kind === 'success') showToast(t('deviceSkills.addSkillSuccess', { name }), 'success');
        else if (settled.kind === 'partial') showToast(t('deviceSkills.addSkillPartial', { name, success: settled.success, failed: settled.failed }), 'warning');
        else showToast(sanitizeError(settled.error, t('deviceSkills.addSkillFailed'), t), 'error');
      } catch (failure) {
        showToast(sanitizeError(failure, t('deviceSkills.addSkillFailed'), t), 'error');
      } finally {
        running.current = false;
        setBusySkillId(null);
      }
    },
    [t, showToast],
  );

  const add = useCallback(
    (item: AddSkillItem) => {
      if (running.current || choice !== null) return;
      if (!latest.current.workspaces.some((w) => w.id === item.workspaceId)) {
        showToast(t('deviceSkills.loginToAddSkill'), 'warning');
        return;
      }
      const targets = addTargetsOf(latest.current);
      if (targets.length === 0) showToast(t('deviceSkills.addSkillNoTargets'), 'warning');
      else if (targets.length === 1) void install({ item, targets }, false);
      else setChoice({ item, targets, selected: new Set([targets[0]!.key]) });
    },
    [choice, install, showToast, t],
  );

  const toggleChoice = useCallback((key: string, checked: boolean) => {
    setChoice((current) => {
      if (current === null || !current.targets.some((target) => target.key === key)) return current;
      const selected = new Set(current.selected);
      if (checked) selected.add(key);
      else selected.delete(key);
      return { ...current, selected };
    });
  }, []);

  const confirmChoice = useCallback(() => {
    if (choice === null || choice.selected.size === 0) return;
    const targets = choice.targets.filter((target) => choice.selected.has(target.key));
    setChoice(null);
    void install({ item: choice.item, targets }, false);
  }, [choice, install]);

  const openPreview = useCallback(
    (item: AddSkillItem) => {
      setPreviewItem(item);
      void preview.open(item, item.workspaceId);
    },
    [preview],
  );
  const closePreview = useCallback(() => {
    setPreviewItem(null);
    preview.close();
  }, [preview]);

  const start = useCallback(() => {
    if (latest.current.ownerUserId === null) showToast(t('deviceSkills.loginToAddSkill'), 'warning');
    else setOpen(true);
  }, [showToast, t]);

  return {
    open,
    tabs,
    activeTabId: activeId,
    items,
    loading: load.status === 'loading',
    failure,
    retry: () => void retry(),
    busySkillId,
    choice,
    conflict,
    preview: preview.detail,
    previewItem,
    start,
    close: () => {
      if (!running.current) setOpen(false);
    },
    setTab: setChosenTab,
    add,
    toggleChoice,
    confirmChoice,
    closeChoice: () => setChoice(null),
    confirmOverwrite: () => {
      if (conflict !== null) void install(conflict, true);
    },
    closeConflict: () => {
      if (!running.current) setConflict(null);
    },
    openPreview,
    closePreview,
  };
}

export type AddCloudSkill = ReturnType<typeof useAddCloudSkill>;
