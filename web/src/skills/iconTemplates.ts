// The 33 icon templates built into the program: fetched together, once, through one shared load.
// A load in which one template fails fails as a whole and is forgotten, so the next use starts
// again; addresses that arrived meanwhile stay usable through `templateIconUrl`.
import { getSkillIconTemplateBytes, listSkillIconTemplates } from '../host/iconCommands';
import type { SkillIconTemplate } from '../host/records/manifestRecords';
import { objectUrlOfBytes } from './objectUrl';

export interface IconTemplate extends SkillIconTemplate {
  url: string;
}

const templateUrls = new Map<string, string>();
let pendingLoad: Promise<IconTemplate[]> | null = null;

export function loadIconTemplates(): Promise<IconTemplate[]> {
  pendingLoad ??= (async () => {
    const templates = await listSkillIconTemplates();
    return Promise.all(
      templates.map(async (template) => {
        const url = objectUrlOfBytes(await getSkillIconTemplateBytes(template.key), 'image/png');
        templateUrls.set(template.key, url);
        return { ...template, url };
      }),
    );
  })();
  const load = pendingLoad;
  load.catch(() => {
    if (pendingLoad === load) pendingLoad = null;
  });
  return load;
}

// The cached address of a template, without loading.
export function templateIconUrl(key: string): string | undefined {
  return templateUrls.get(key);
}

export async function resolveTemplateIconUrl(key: string): Promise<string | undefined> {
  try {
    return (await loadIconTemplates()).find((template) => template.key === key)?.url;
  } catch {
    return undefined;
  }
}

export async function findIconTemplateByBlobRef(blobRef: string): Promise<IconTemplate | undefined> {
  try {
    return (await loadIconTemplates()).find((template) => template.blobRef === blobRef);
  } catch {
    return undefined;
  }
}
