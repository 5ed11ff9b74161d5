// Texts of the cloud client's own failures.

export const msg = {
  noApiBase: '至少需要配置一个 API 地址',
  allBasesFailed: '所有服务器地址均无法连接',
  timeout: '连接服务器超时',
  noRefreshToken: 'No refresh token available',
  // Refusals and guards of this client: a request for anything but a path of the service, an
  // answer larger than the client reads, an answer whose JSON is not the record it expects.
  notServicePath: '只能请求云服务的相对路径',
  responseTooLarge: '服务器响应过大',
  invalidResponse: '服务器响应格式无效',
  blobDownloadFailed: (status: number) => `Blob 下载失败 (${status})`,
  avatarLoadFailed: (status: number) => `头像加载失败 (${status})`,
  skillIconLoadFailed: (status: number) => `技能图标加载失败 (${status})`,
  systemAssetLoadFailed: (status: number) => `系统资源加载失败 (${status})`,
  apiStatus: (status: number, statusText: string) => `API ${status}: ${statusText}`,
  // Devices and installations.
  deploymentFailed: '目标部署失败',
  installOutcomeMissing: '安装结果缺少目标部署记录',
  updateNeedsLibrary: '只有本地库托管技能支持更新',
  // Uploads and claims.
  cloudSkillMissing: '云技能缺失',
  uploadNeedsLibrary: '技能需先保存到本机后再上传',
  overwriteTargetLinkedElsewhere: '要覆盖的云端技能已关联本机的另一个技能，未上传任何内容；请改为新建技能',
  cloudSkillCleanupFailed: (original: string, cleanup: string) => `${original}；云技能清理失败：${cleanup}`,
  libraryContentUnreadable: (libraryPath: string) => `无法读取库实体内容: ${libraryPath}`,
  noAvailableVersion: '该技能暂无可用版本',
} as const;
