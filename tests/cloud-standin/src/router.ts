// The route table: method, path pattern (":name" stands for one path segment), whether a bearer
// token is required, and the handler.
import type { Answer, StandinRequest } from './http.ts';
import type { Model, User } from './model.ts';

export interface RouteContext {
  model: Model;
  request: StandinRequest;
  // The signed-in user; present on every route that requires a bearer token.
  user: User;
  // The service's own base address (scheme, host and port), for addresses it hands out.
  origin: string;
}

export interface Route {
  name: string;
  method: string;
  pattern: string;
  auth: boolean;
  // A publish call that goes through content review: it must carry `x-velmor-review: 1`, and no
  // other call may carry that header.
  review?: boolean;
  handle: (context: RouteContext) => Answer | Promise<Answer>;
}

export interface RouteMatch {
  route: Route;
  params: Record<string, string>;
}

export function matchRoute(routes: readonly Route[], method: string, path: string): RouteMatch | 'method' | null {
  const segments = path.split('/');
  let pathMatched = false;
  for (const route of routes) {
    const pattern = route.pattern.split('/');
    if (pattern.length !== segments.length) continue;
    const params: Record<string, string> = {};
    const matches = pattern.every((part, index) => {
      const segment = segments[index] as string;
      if (part.startsWith(':')) {
        if (segment === '') return false;
        params[part.slice(1)] = decodeURIComponent(segment);
        return true;
      }
      return part === segment;
    });
    if (!matches) continue;
    if (route.method === method) return { route, params };
    pathMatched = true;
  }
  return pathMatched ? 'method' : null;
}
