// The picture sets the cloud service offers ("skill_icon" fallbacks, "user_avatar" choices): one
// shared request per type for the list, one fetch per picture.
import { getSystemAssetContent, getSystemAssetList } from '../cloud/contentEndpoints';
import type { SystemAsset } from '../cloud/records';
import { objectUrlOfBlob } from './objectUrl';

export interface SystemAssetWithUrl extends SystemAsset {
  url: string;
}

const lists = new Map<string, Promise<SystemAsset[]>>();
const pictures = new Map<string, Promise<string>>();

export function listSystemAssets(type: string): Promise<SystemAsset[]> {
  let list = lists.get(type);
  if (list === undefined) {
    list = getSystemAssetList(type);
    lists.set(type, list);
    list.catch(() => lists.delete(type));
  }
  return list;
}

export function systemAssetUrl(asset: SystemAsset): Promise<string> {
  const key = `${asset.id}:${asset.blobRef}`;
  let picture = pictures.get(key);
  if (picture === undefined) {
    picture = getSystemAssetContent(asset.id).then(objectUrlOfBlob);
    pictures.set(key, picture);
    picture.catch(() => pictures.delete(key));
  }
  return picture;
}

// The asset whose `blobRef` or `key` equals the reference, with its address.
export async function findSystemAsset(type: string, reference: string): Promise<SystemAssetWithUrl | undefined> {
  const asset = (await listSystemAssets(type)).find((item) => item.blobRef === reference || item.key === reference);
  return asset === undefined ? undefined : { ...asset, url: await systemAssetUrl(asset) };
}
