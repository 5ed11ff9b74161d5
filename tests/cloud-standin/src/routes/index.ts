// Every /v1/ route of the service.
import type { Route } from '../router.ts';
import { authRoutes } from './authRoutes.ts';
import { contentRoutes } from './contentRoutes.ts';
import { deviceRoutes } from './deviceRoutes.ts';
import { skillRoutes } from './skillRoutes.ts';
import { workspaceRoutes } from './workspaceRoutes.ts';

export const serviceRoutes: readonly Route[] = [
  ...authRoutes,
  ...workspaceRoutes,
  ...skillRoutes,
  ...deviceRoutes,
  ...contentRoutes,
];
