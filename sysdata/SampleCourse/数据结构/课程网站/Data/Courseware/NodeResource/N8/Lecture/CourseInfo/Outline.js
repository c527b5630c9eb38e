var g_arrOutlineTime = new Array();
var g_arrOutlineName = new Array();

g_arrOutlineTime[ g_arrOutlineTime.length ] = "00:00:00:000";
g_arrOutlineName[ g_arrOutlineName.length ] = "课程导入";

g_arrOutlineTime[ g_arrOutlineTime.length ] = "00:00:01:000";
g_arrOutlineName[ g_arrOutlineName.length ] = "数据与算法";

g_arrOutlineTime[ g_arrOutlineTime.length ] = "00:00:01:500";
g_arrOutlineName[ g_arrOutlineName.length ] = "算法分析";

