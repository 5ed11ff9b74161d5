// Texts of the update machinery's own failures and defaults.

export const updateMsg = {
  noReleaseSource: '当前构建未配置公开更新源',
  missingVersion: '更新源缺少有效版本号',
  noReleaseNotes: '该版本未提供更新说明。',
  checkAddressLabel: '更新检查地址',
  releasePageLabel: 'Release 地址',
  assetAddressLabel: '安装资产地址',
  invalidAddress: (label: string) => `${label}无效`,
  untrustedAddress: (label: string) => `${label}必须使用受信任更新源的 HTTPS 地址`,
} as const;
