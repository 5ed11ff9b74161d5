// Creates a cloud skill, trying the slug followed by "-2" to "-10" while the service answers 409
// (slug taken): ten attempts in all.
import { ApiError } from './apiError';
import { msg } from './messages';
import type { CloudSkill, NewCloudSkill } from './records';
import { createCloudSkill } from './skillEndpoints';

export const kSlugAttempts = 10;

export async function createCloudSkillWithRetry(workspaceId: string, input: NewCloudSkill): Promise<CloudSkill> {
  for (let attempt = 1; ; attempt += 1) {
    const slug = attempt === 1 ? input.slug : `${input.slug}-${attempt}`;
    try {
      const skill = await createCloudSkill(workspaceId, { ...input, slug });
      // Without an id the new skill could be neither used nor removed again.
      if (typeof skill.id !== 'string' || skill.id === '') throw new ApiError(msg.invalidResponse, 200);
      return skill;
    } catch (failure) {
      if (!(failure instanceof ApiError) || failure.status !== 409 || attempt === kSlugAttempts) throw failure;
    }
  }
}
