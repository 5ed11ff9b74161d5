// The project folders this device scans, kept per device identity so that they survive a change
// of user and never travel with the persisted preferences.
import type { ScanSource } from '../host/records/scanRecords';
import { getDeviceId } from './deviceId';
import { hasLocalStorage, readItem, writeItem } from './localStore';
import { settingsStorageKey } from './settingsStorageKey';

export const scanSourcesByDeviceKey = 'velmor-scan-sources-by-device';

type SourceMap = Record<string, unknown>;

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function isScanSource(value: unknown): value is ScanSource {
  return isRecord(value) && typeof value.kind === 'string' && typeof value.path === 'string';
}

export function projectSourcesOnly(sources: readonly unknown[]): ScanSource[] {
  return sources.filter(isScanSource).filter((source) => source.kind === 'project');
}

// Keeps the first of every set of equal sources (same kind and exact path), then projects only.
export function dedupeScanSources(sources: readonly unknown[]): ScanSource[] {
  const seen = new Set<string>();
  const kept: ScanSource[] = [];
  for (const source of sources) {
    if (!isScanSource(source)) continue;
    const identity = JSON.stringify([source.kind, source.path]);
    if (seen.has(identity)) continue;
    seen.add(identity);
    kept.push({ kind: source.kind, path: source.path });
  }
  return projectSourcesOnly(kept);
}

// Accepts a list, or the map layout of earlier versions (all member lists joined).
export function normalizeSourceList(value: unknown): ScanSource[] {
  if (Array.isArray(value)) return dedupeScanSources(value);
  if (!isRecord(value)) return [];
  return dedupeScanSources(Object.values(value).filter(Array.isArray).flat());
}

function readMap(): SourceMap {
  const text = readItem(scanSourcesByDeviceKey);
  if (text === null) return {};
  try {
    const parsed: unknown = JSON.parse(text);
    return isRecord(parsed) ? parsed : {};
  } catch {
    return {};
  }
}

function writeMap(map: SourceMap): void {
  if (!hasLocalStorage()) return;
  writeItem(scanSourcesByDeviceKey, JSON.stringify(map));
}

export function readDeviceScanSources(): ScanSource[] {
  return normalizeSourceList(readMap()[getDeviceId()]);
}

export function writeDeviceScanSources(sources: readonly unknown[]): void {
  const map = readMap();
  map[getDeviceId()] = dedupeScanSources(sources);
  writeMap(map);
}

// Hands the list kept under one device identity to another (the device was given a new id).
export function moveDeviceScanSources(fromDeviceId: string, toDeviceId: string): void {
  const map = readMap();
  if (fromDeviceId === toDeviceId || !(fromDeviceId in map)) return;
  map[toDeviceId] = dedupeScanSources([...normalizeSourceList(map[toDeviceId]), ...normalizeSourceList(map[fromDeviceId])]);
  delete map[fromDeviceId];
  writeMap(map);
}

// Earlier versions kept the project folders inside the persisted settings; move them into this
// device's entry once, and take them out of the settings item.
export function migrateLegacyScanSources(): void {
  try {
    const deviceId = getDeviceId();
    const map = readMap();
    const entry = map[deviceId];
    const settingsText = readItem(settingsStorageKey);
    const settings: unknown = settingsText === null ? null : JSON.parse(settingsText);
    const state = isRecord(settings) && isRecord(settings.state) ? settings.state : null;
    const legacy = state?.scanSources;
    if (normalizeSourceList(entry).length === 0 && Array.isArray(legacy) && legacy.length > 0) {
      map[deviceId] = dedupeScanSources(legacy);
      writeMap(map);
    } else if (!Array.isArray(entry)) {
      map[deviceId] = normalizeSourceList(entry);
      writeMap(map);
    }
    if (state !== null && 'scanSources' in state) {
      delete state.scanSources;
      writeItem(settingsStorageKey, JSON.stringify(settings));
    }
  } catch {
    // ignored: a damaged item only means nothing is migrated
  }
}
