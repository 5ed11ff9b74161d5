// Cloud skills, versions, content review, the catalogue and sync index, publication and install
// prompts.
import {
  badRequest,
  bodyObject,
  conflict,
  json,
  noContent,
  notFound,
  nowIso,
  optionalText,
  requiredText,
  textList,
} from '../http.ts';
import { installationView, newId, skillView, versionView } from '../model.ts';
import type { Manifest, Model, ReviewOutcome, Skill, User, Version, Workspace } from '../model.ts';
import type { Route } from '../router.ts';
import { memberWorkspace, requireWriter, skillIn } from './access.ts';
import { pictureAnswer } from './images.ts';
import { checkedManifest } from './manifest.ts';
import { pollReview, refuseIfPending, refuseIfRejected, reviewFor, settleReview, takeOutcome } from './review.ts';

function newSkill(workspace: Workspace, user: User, body: Record<string, unknown>): Skill {
  return {
    id: newId(),
    workspaceId: workspace.id,
    createdByUserId: user.id,
    name: requiredText(body, 'name'),
    slug: requiredText(body, 'slug'),
    description: optionalText(body, 'description'),
    visibility: optionalText(body, 'visibility') ?? 'private',
    latestVersionId: null,
    lifecycleStatus: 'active',
    deprecationReason: null,
    replacementSkillId: null,
    icon: optionalText(body, 'icon'),
    tags: textList(body, 'tags'),
    updatedAt: nowIso(),
  };
}

const slugTaken = (model: Model, workspaceId: string, slug: string): Skill | undefined =>
  [...model.skills.values()].find((skill) => skill.workspaceId === workspaceId && skill.slug === slug);

function addVersion(
  model: Model,
  skill: Skill,
  user: User,
  manifest: Manifest,
  fields: { versionNo: string | null; baseVersionId: string | null; releaseNotes: string | null },
  outcome: ReviewOutcome,
): Version {
  const version: Version = {
    id: newId(),
    skillId: skill.id,
    ...fields,
    contentHash: manifest.contentHash,
    manifest,
    createdByUserId: user.id,
    createdByDisplayName: user.username === '' ? null : user.username,
    createdAt: nowIso(),
    review: reviewFor(outcome),
  };
  model.versions.set(version.id, version);
  if (version.review.status === 'approved') settleReview(version, skill, 'approved', []);
  return version;
}

function versionIn(model: Model, skill: Skill, versionId: string): Version {
  const version = model.versions.get(versionId);
  if (version === undefined || version.skillId !== skill.id) throw notFound('version not found');
  return version;
}

// The answer of a publication: 202 while the review runs, else the published skill.
function publishAnswer(skill: Skill, version: Version) {
  if (version.review.status === 'pending') {
    return json(202, { skillId: skill.id, versionId: version.id, retryAfterSeconds: version.review.retryAfterSeconds });
  }
  return json(200, skillView(skill));
}

// The skill of that slug in the target space, created from the listing when there is none yet.
function publicationTarget(model: Model, workspace: Workspace, user: User, listing: Record<string, unknown>): Skill {
  const existing = slugTaken(model, workspace.id, requiredText(listing, 'slug'));
  if (existing !== undefined) {
    existing.name = requiredText(listing, 'name');
    if ('description' in listing) existing.description = optionalText(listing, 'description');
    if ('icon' in listing) existing.icon = optionalText(listing, 'icon');
    existing.tags = textList(listing, 'tags');
    existing.updatedAt = nowIso();
    return existing;
  }
  const skill = newSkill(workspace, user, { ...listing, visibility: 'private' });
  model.skills.set(skill.id, skill);
  return skill;
}

const workspaceOf = (model: Model, params: Record<string, string>, user: User) =>
  memberWorkspace(model, params.workspaceId as string, user);

// The skill of the path in a space where the user may write.
function writableSkill(model: Model, params: Record<string, string>, user: User): Skill {
  const workspace = workspaceOf(model, params, user);
  requireWriter(workspace, user);
  return skillIn(model, workspace, params.skillId as string);
}

export const skillRoutes: Route[] = [
  {
    name: 'getSyncIndex',
    method: 'GET',
    pattern: '/v1/workspaces/:workspaceId/skills/sync-index',
    auth: true,
    handle: ({ model, request, user }) => {
      const workspace = workspaceOf(model, request.params, user);
      const entries = [...model.skills.values()]
        .filter((skill) => skill.workspaceId === workspace.id && skill.latestVersionId !== null)
        .map((skill) => {
          const latest = model.versions.get(skill.latestVersionId as string) as Version;
          return {
            skillId: skill.id,
            name: skill.name,
            slug: skill.slug,
            description: skill.description,
            icon: skill.icon,
            tags: skill.tags,
            latestVersionId: latest.id,
            latestVersionNo: latest.versionNo,
            latestContentHash: latest.contentHash,
            hasExecutable: latest.manifest.files.some((file) => file.executable),
          };
        });
      return json(200, entries);
    },
  },
  {
    name: 'publishFromPersonal',
    review: true,
    method: 'POST',
    pattern: '/v1/workspaces/:workspaceId/skills/publish-from-personal',
    auth: true,
    handle: ({ model, request, user }) => {
      const workspace = workspaceOf(model, request.params, user);
      requireWriter(workspace, user);
      const sourceId = requiredText(bodyObject(request), 'sourceSkillId');
      const source = model.skills.get(sourceId);
      if (source === undefined || !model.workspaces.get(source.workspaceId)?.members.has(user.id)) {
        throw notFound('source skill not found');
      }
      if (source.latestVersionId === null) throw badRequest('source skill has no published version');
      const outcome = takeOutcome(model, 'publishFromPersonal', workspace.id);
      refuseIfRejected(outcome);
      const sourceVersion = model.versions.get(source.latestVersionId) as Version;
      const skill = publicationTarget(model, workspace, user, { ...source });
      const version = addVersion(
        model,
        skill,
        user,
        sourceVersion.manifest,
        { versionNo: sourceVersion.versionNo, baseVersionId: skill.latestVersionId, releaseNotes: sourceVersion.releaseNotes },
        outcome,
      );
      return publishAnswer(skill, version);
    },
  },
  {
    name: 'publishFromLocal',
    review: true,
    method: 'POST',
    pattern: '/v1/workspaces/:workspaceId/skills/publish-from-local',
    auth: true,
    handle: ({ model, request, user }) => {
      const workspace = workspaceOf(model, request.params, user);
      requireWriter(workspace, user);
      const body = bodyObject(request);
      requiredText(body, 'sourceLocalPath');
      requiredText(body, 'deviceId');
      const manifest = checkedManifest(model, body.manifest, body.contentHash);
      const outcome = takeOutcome(model, 'publishFromLocal', workspace.id);
      refuseIfRejected(outcome);
      const skill = publicationTarget(model, workspace, user, body);
      const version = addVersion(
        model,
        skill,
        user,
        manifest,
        { versionNo: optionalText(body, 'versionNo'), baseVersionId: optionalText(body, 'baseVersionId'), releaseNotes: null },
        outcome,
      );
      return publishAnswer(skill, version);
    },
  },
  {
    name: 'listCloudSkills',
    method: 'GET',
    pattern: '/v1/workspaces/:workspaceId/skills',
    auth: true,
    handle: ({ model, request, user }) => {
      const workspace = workspaceOf(model, request.params, user);
      return json(200, [...model.skills.values()].filter((s) => s.workspaceId === workspace.id).map(skillView));
    },
  },
  {
    name: 'createCloudSkill',
    method: 'POST',
    pattern: '/v1/workspaces/:workspaceId/skills',
    auth: true,
    handle: ({ model, request, user }) => {
      const workspace = workspaceOf(model, request.params, user);
      requireWriter(workspace, user);
      const body = bodyObject(request);
      // The desktop client creates every skill private; anything else is a client fault.
      if (body.visibility !== 'private') throw badRequest('a new skill is created with visibility "private"');
      const skill = newSkill(workspace, user, body);
      if (slugTaken(model, workspace.id, skill.slug) !== undefined) {
        throw conflict(`slug "${skill.slug}" is already taken in this space`, 'SLUG_TAKEN');
      }
      const outcome = takeOutcome(model, 'createCloudSkill', workspace.id);
      refuseIfRejected(outcome);
      refuseIfPending(outcome);
      model.skills.set(skill.id, skill);
      return json(201, skillView(skill));
    },
  },
  {
    name: 'updateCloudSkill',
    method: 'PATCH',
    pattern: '/v1/workspaces/:workspaceId/skills/:skillId',
    auth: true,
    handle: ({ model, request, user }) => {
      const skill = writableSkill(model, request.params, user);
      const body = bodyObject(request);
      const outcome = takeOutcome(model, 'updateCloudSkill', skill.workspaceId);
      refuseIfRejected(outcome);
      refuseIfPending(outcome);
      if ('name' in body) skill.name = requiredText(body, 'name');
      if ('description' in body) skill.description = optionalText(body, 'description');
      if ('tags' in body) skill.tags = textList(body, 'tags');
      if ('icon' in body) skill.icon = optionalText(body, 'icon');
      skill.updatedAt = nowIso();
      return json(200, skillView(skill));
    },
  },
  {
    name: 'deleteCloudSkill',
    method: 'DELETE',
    pattern: '/v1/workspaces/:workspaceId/skills/:skillId',
    auth: true,
    handle: ({ model, request, user }) => {
      const skill = writableSkill(model, request.params, user);
      model.skills.delete(skill.id);
      for (const version of [...model.versions.values()]) {
        if (version.skillId === skill.id) model.versions.delete(version.id);
      }
      return noContent();
    },
  },
  {
    name: 'fetchSkillIcon',
    method: 'GET',
    pattern: '/v1/workspaces/:workspaceId/skills/:skillId/icon',
    auth: true,
    handle: ({ model, request, user }) => {
      const skill = skillIn(model, workspaceOf(model, request.params, user), request.params.skillId as string);
      return pictureAnswer(model, skill.icon, 'skill has no icon');
    },
  },
  {
    name: 'listSkillVersions',
    method: 'GET',
    pattern: '/v1/workspaces/:workspaceId/skills/:skillId/versions',
    auth: true,
    handle: ({ model, request, user }) => {
      const skill = skillIn(model, workspaceOf(model, request.params, user), request.params.skillId as string);
      const versions = [...model.versions.values()].filter((version) => version.skillId === skill.id);
      return json(200, versions.reverse().map(versionView));
    },
  },
  {
    name: 'createSkillVersion',
    method: 'POST',
    pattern: '/v1/workspaces/:workspaceId/skills/:skillId/versions',
    auth: true,
    handle: ({ model, request, user }) => {
      const skill = writableSkill(model, request.params, user);
      const body = bodyObject(request);
      requiredText(body, 'deviceId');
      const baseVersionId = optionalText(body, 'baseVersionId');
      if (baseVersionId !== null) versionIn(model, skill, baseVersionId);
      const manifest = checkedManifest(model, body.manifest, body.contentHash);
      const outcome = takeOutcome(model, 'createSkillVersion', skill.workspaceId);
      refuseIfRejected(outcome);
      const fields = { versionNo: optionalText(body, 'versionNo'), baseVersionId, releaseNotes: optionalText(body, 'releaseNotes') };
      return json(201, versionView(addVersion(model, skill, user, manifest, fields, outcome)));
    },
  },
  {
    name: 'getVersionReview',
    method: 'GET',
    pattern: '/v1/workspaces/:workspaceId/skills/:skillId/versions/:versionId/review',
    auth: true,
    handle: ({ model, request, user }) => {
      const skill = skillIn(model, workspaceOf(model, request.params, user), request.params.skillId as string);
      const review = pollReview(versionIn(model, skill, request.params.versionId as string), skill);
      return json(200, { status: review.status, labels: review.labels, retryAfterSeconds: review.retryAfterSeconds });
    },
  },
  {
    name: 'listSkillCatalog',
    method: 'GET',
    pattern: '/v1/workspaces/:workspaceId/skill-catalog',
    auth: true,
    handle: ({ model, request, user }) => {
      const workspace = workspaceOf(model, request.params, user);
      const ownDevices = new Set([...model.devices.values()].filter((d) => d.userId === user.id).map((d) => d.deviceId));
      const entries = [...model.skills.values()]
        .filter((skill) => skill.workspaceId === workspace.id)
        .map((skill) => ({
          skill: skillView(skill),
          latestVersion: skill.latestVersionId === null ? null : versionView(model.versions.get(skill.latestVersionId) as Version),
          installations: [...model.installations.values()]
            .filter((installation) => installation.skillId === skill.id && ownDevices.has(installation.deviceId))
            .map(installationView),
        }));
      return json(200, entries);
    },
  },
  {
    name: 'createInstallPrompt',
    method: 'POST',
    pattern: '/v1/install-prompts',
    auth: true,
    handle: ({ model, request, user, origin }) => {
      const body = bodyObject(request);
      const workspace = memberWorkspace(model, requiredText(body, 'workspaceId'), user);
      const skill = skillIn(model, workspace, requiredText(body, 'skillId'));
      const version = versionIn(model, skill, requiredText(body, 'versionId'));
      const query = new URLSearchParams({ workspaceId: workspace.id, skillId: skill.id, versionId: version.id });
      return json(201, { installUrl: `${origin}/install?${query}` });
    },
  },
];
