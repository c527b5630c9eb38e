var g_arrOutlineTime = new Array();
var g_arrOutlineName = new Array();

g_arrOutlineTime[ g_arrOutlineTime.length ] = "00:00:00:000";
g_arrOutlineName[ g_arrOutlineName.length ] = "1 课程导入";

g_arrOutlineTime[ g_arrOutlineTime.length ] = "00:00:02:501";
g_arrOutlineName[ g_arrOutlineName.length ] = "2 数据与算法";

g_arrOutlineTime[ g_arrOutlineTime.length ] = "00:00:05:003";
g_arrOutlineName[ g_arrOutlineName.length ] = "3 算法分析";

